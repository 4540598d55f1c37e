#include "UsersList.h"

#include "RecordFields.h"

#include <algorithm>
#include <array>
#include <vector>

UsersList::UsersList(QObject* parent)
    : QObject(parent) {
    m_timer.setInterval(refreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UsersList::timerTick);
    m_model = new UsersModel(false, this);
}

void UsersList::createUsers(bool showFlags) {
    UsersModel* old = m_model;
    m_model = new UsersModel(showFlags, this);
    emit modelChanged();
    old->deleteLater();
    m_usersArray.clear();
    m_rowOfRecord.clear();
    m_records.clear();
    m_searchText.clear();
    m_search = QRegularExpression();
    emit searchTextChanged();
    m_timer.start();
    timerTick();
}

void UsersList::timerTick() {
    updateUsers(m_source ? m_source->data() : QMap<QString, rtmp::AmfValue>());
}

namespace {
// The fields a row reads. A record is read in one pass over its members,
// against names made once, instead of a search per field.
enum Field {
    UserName,
    Gender,
    Streaming,
    SafeCam,
    MyCountry,
    MyCountryCode,
    MobileUser,
    MyPicURL,
    IsVIP,
    GuestUser,
    UserReg,
    DeviceID,
    Likes,
    FieldCount
};

const std::array<QString, FieldCount>& fieldNames() {
    static const std::array<QString, FieldCount> names = {
        QStringLiteral("UserName"),   QStringLiteral("gender"),    QStringLiteral("streaming"),
        QStringLiteral("safeCam"),    QStringLiteral("myCountry"), QStringLiteral("myCountryCode"),
        QStringLiteral("mobileUser"), QStringLiteral("myPicURL"),  QStringLiteral("isVIP"),
        QStringLiteral("guestUser"),  QStringLiteral("userReg"),   QStringLiteral("deviceID"),
        QStringLiteral("likes")};
    return names;
}

// A record's fields, as the first member of each name holds it; undefined
// for a missing field and for a value that is no record.
class RecordView {
public:
    explicit RecordView(const rtmp::AmfValue& record) {
        if (record.isObject()) {
            read(record.toObject().members);
        } else if (record.isArray()) {
            read(record.toArray().associative);
        }
    }

    const rtmp::AmfValue& operator[](Field field) const {
        static const rtmp::AmfValue undefined;
        return m_values[field] ? *m_values[field] : undefined;
    }
    QString text(Field field) const { return (*this)[field].toString(); }
    bool isTrue(Field field) const { return RecordFields::isTrue((*this)[field]); }

private:
    void read(const QList<rtmp::AmfMember>& members) {
        const auto& names = fieldNames();
        for (const auto& [name, value] : members) {
            const auto found = std::find(names.cbegin(), names.cend(), name);
            if (found != names.cend() && !m_values[found - names.cbegin()]) {
                m_values[found - names.cbegin()] = &value;
            }
        }
    }

    std::array<const rtmp::AmfValue*, FieldCount> m_values{};
};

// The shared object behind a record; null for a value that holds none.
const void* recordIdentity(const rtmp::AmfValue& record) {
    if (record.isObject()) {
        return &record.toObject();
    }
    return record.isArray() ? &record.toArray() : nullptr;
}

bool isGender(const RecordView& record, QLatin1StringView gender) {
    const rtmp::AmfValue& value = record[Gender];
    return value.isString() && value.toString() == gender;
}

QString genderKey(const RecordView& record) {
    if (isGender(record, QLatin1StringView("female"))) {
        return QStringLiteral("1");
    }
    if (isGender(record, QLatin1StringView("male"))) {
        return QStringLiteral("0");
    }
    return {};
}

QString userKey(const RecordView& record) {
    // Each rule that holds replaces what an earlier one set; the order of the
    // rules is what makes the groups. The key is the name after a prefix.
    const bool female = isGender(record, QLatin1StringView("female"));
    const bool male = isGender(record, QLatin1StringView("male"));
    const bool streaming = record.isTrue(Streaming);
    QString prefix;
    if (female && streaming) {
        prefix = QString(19, u'0');
    }
    if (male && streaming) {
        prefix = QString(8, u'0');
    }
    if (!streaming) {
        prefix = QString(7, u'0');
    }
    if (streaming && record.isTrue(SafeCam) && male) {
        prefix = QString(9, u'0');
    }
    if (!record.isTrue(UserReg)) {
        prefix = QStringLiteral("z");
    }
    return prefix + record.text(UserName);
}
} // namespace

QString UsersList::genderSort(const rtmp::AmfValue& record) {
    return genderKey(RecordView(record));
}

QString UsersList::userSort(const rtmp::AmfValue& record) {
    return userKey(RecordView(record));
}

std::optional<UserRow> UsersList::makeRow(const rtmp::AmfValue& record) {
    const RecordView fields(record);
    const QString name = fields.text(UserName);
    if (!RecordFields::isRecord(record) || name.isEmpty()) {
        return std::nullopt;
    }
    UserRow row;
    row.label = name;
    row.gender = fields.text(Gender);
    row.streaming = fields.isTrue(Streaming);
    row.safeCam = fields.isTrue(SafeCam);
    row.pais = fields.text(MyCountry);
    row.countryCode = fields.text(MyCountryCode);
    row.mobileUser = fields[MobileUser];
    row.userPIC = fields.text(MyPicURL);
    row.isVIP = fields[IsVIP];
    row.userSort = userKey(fields);
    row.genderSort = genderKey(fields);
    row.guestUser = fields[GuestUser];
    row.userReg = fields.isTrue(UserReg);
    row.deviceID = fields.text(DeviceID);
    row.likes = RecordFields::count(fields[Likes]);
    return row;
}

std::vector<qsizetype> UsersList::sortedOrder(const QList<UserRow>& rows) {
    // Rows are large, so the order is found on small handles.
    struct Handle {
        int genderRank;
        const QString* user;
        qsizetype index;
    };
    const auto rank = [](const QString& genderSort) {
        return genderSort == u"1" ? 0 : genderSort == u"0" ? 1 : 2;
    };
    std::vector<Handle> handles;
    handles.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        handles.push_back({rank(rows[i].genderSort), &rows[i].userSort, i});
    }
    // Ties by the slots' order, so that rows equal in both keys keep it and
    // a refresh of an unchanged room moves nothing.
    std::sort(handles.begin(), handles.end(), [](const Handle& a, const Handle& b) {
        if (a.genderRank != b.genderRank) {
            return a.genderRank < b.genderRank;
        }
        const int user = QString::compare(*a.user, *b.user, Qt::CaseInsensitive);
        return user != 0 ? user < 0 : a.index < b.index;
    });
    std::vector<qsizetype> order;
    order.reserve(handles.size());
    for (const Handle& handle : handles) {
        order.push_back(handle.index);
    }
    return order;
}

int UsersList::updateUsers(const QMap<QString, rtmp::AmfValue>& records) {
    QList<UserRow> rows;
    QList<const void*> identities;
    rows.reserve(records.size());
    identities.reserve(records.size());
    QList<bool> taken(m_usersArray.size(), false);
    for (const rtmp::AmfValue& record : records) {
        const void* identity = recordIdentity(record);
        const qsizetype known = identity ? m_rowOfRecord.value(identity, -1) : -1;
        if (known >= 0 && !taken[known]) {
            taken[known] = true;
            rows.append(std::move(m_usersArray[known]));
        } else if (std::optional<UserRow> row = makeRow(record)) {
            rows.append(std::move(*row));
        } else {
            continue;
        }
        identities.append(identity);
    }
    QList<UserRow> sorted;
    sorted.reserve(rows.size());
    QHash<const void*, qsizetype> rowOfRecord;
    rowOfRecord.reserve(rows.size());
    for (const qsizetype i : sortedOrder(rows)) {
        if (identities[i]) {
            rowOfRecord.insert(identities[i], sorted.size());
        }
        sorted.append(std::move(rows[i]));
    }
    m_usersArray = std::move(sorted);
    m_rowOfRecord = std::move(rowOfRecord);
    m_records = records;
    showFiltered();
    emit refreshed(int(m_usersArray.size()));
    return int(m_usersArray.size());
}

void UsersList::searchInputHandler(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    m_search = QRegularExpression(text, QRegularExpression::CaseInsensitiveOption);
    emit searchTextChanged();
    showFiltered();
}

bool UsersList::filterUsers(const UserRow& row) const {
    // A search text that is not a valid expression keeps nothing.
    return m_search.isValid() && m_search.match(row.label).hasMatch();
}

void UsersList::showFiltered() {
    if (m_searchText.isEmpty()) {
        m_model->setRows(m_usersArray);
        return;
    }
    QList<UserRow> shown;
    for (const UserRow& row : m_usersArray) {
        if (filterUsers(row)) {
            shown.append(row);
        }
    }
    m_model->setRows(shown);
}
