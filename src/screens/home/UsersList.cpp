#include "UsersList.h"

#include "RecordFields.h"

#include <algorithm>
#include <array>
#include <span>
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
    m_rowOfSlot.clear();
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
// The fields a row reads. A record is read in one pass over its members
// instead of a search per field.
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

// The field a member name stands for, FieldCount for none; told apart by
// length and first letter, so that a name costs one compare.
Field fieldOf(const QString& name) {
    const auto is = [&name](const char* text, Field field) {
        return name == QLatin1StringView(text) ? field : FieldCount;
    };
    if (name.isEmpty()) {
        return FieldCount;
    }
    const char16_t first = name.front().unicode();
    switch (name.size()) {
    case 5:
        return first == u'l' ? is("likes", Likes) : is("isVIP", IsVIP);
    case 6:
        return is("gender", Gender);
    case 7:
        return first == u's' ? is("safeCam", SafeCam) : is("userReg", UserReg);
    case 8:
        return first == u'U'   ? is("UserName", UserName)
               : first == u'm' ? is("myPicURL", MyPicURL)
                               : is("deviceID", DeviceID);
    case 9:
        return first == u's'   ? is("streaming", Streaming)
               : first == u'm' ? is("myCountry", MyCountry)
                               : is("guestUser", GuestUser);
    case 10:
        return is("mobileUser", MobileUser);
    case 13:
        return is("myCountryCode", MyCountryCode);
    default:
        return FieldCount;
    }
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
    void read(std::span<const rtmp::AmfMember> members) {
        for (const auto& [name, value] : members) {
            const Field field = fieldOf(name);
            if (field != FieldCount && !m_values[field]) {
                m_values[field] = &value;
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
    return value.isString() && value.toStringView() == gender;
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

QString userKey(const RecordView& record, QStringView name) {
    // Each rule that holds replaces what an earlier one set; the order of the
    // rules is what makes the groups. The key is the name after a prefix.
    const bool female = isGender(record, QLatin1StringView("female"));
    const bool male = isGender(record, QLatin1StringView("male"));
    const bool streaming = record.isTrue(Streaming);
    qsizetype zeros = 0;
    if (female && streaming) {
        zeros = 19;
    }
    if (male && streaming) {
        zeros = 8;
    }
    if (!streaming) {
        zeros = 7;
    }
    if (streaming && record.isTrue(SafeCam) && male) {
        zeros = 9;
    }
    const bool registered = record.isTrue(UserReg);
    QString key;
    key.reserve((registered ? zeros : 1) + name.size());
    if (registered) {
        key.fill(u'0', zeros);
    } else {
        key.append(u'z');
    }
    return key.append(name);
}

// The text with each code point case-folded as a case-insensitive compare
// folds it, so that comparing the results code unit by code unit orders as
// that compare does.
QString caseFolded(const QString& text) {
    // Most keys are digits and lower case already: those are shared as
    // they are.
    const auto unchanged = [](QChar c) { return c.unicode() < 0x80 && !(c >= u'A' && c <= u'Z'); };
    if (std::all_of(text.cbegin(), text.cend(), unchanged)) {
        return text;
    }
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = in[i];
        if (unit < 0x80) {
            out[i] = unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(in[i + 1])) {
            const char32_t point = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, in[i + 1]));
            out[i] = QChar::highSurrogate(point);
            out[++i] = QChar::lowSurrogate(point);
        } else {
            out[i] = char16_t(QChar::toCaseFolded(char32_t(unit)));
        }
    }
    return folded;
}
} // namespace

QString UsersList::genderSort(const rtmp::AmfValue& record) {
    return genderKey(RecordView(record));
}

QString UsersList::userSort(const rtmp::AmfValue& record) {
    const RecordView fields(record);
    return userKey(fields, fields[UserName].toStringView());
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
    row.userSort = userKey(fields, name);
    row.foldedUserSort = caseFolded(row.userSort);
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
        handles.push_back({rank(rows[i].genderSort), &rows[i].foldedUserSort, i});
    }
    // Ties by the slots' order, so that rows equal in both keys keep it and
    // a refresh of an unchanged room moves nothing.
    std::sort(handles.begin(), handles.end(), [](const Handle& a, const Handle& b) {
        if (a.genderRank != b.genderRank) {
            return a.genderRank < b.genderRank;
        }
        const int user = QString::compare(*a.user, *b.user, Qt::CaseSensitive);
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
    // The slots come in key order, as they did last time, so each is
    // matched with its previous self by walking both in step.
    QList<UserRow> rows;
    rows.reserve(records.size());
    std::vector<qsizetype> rowOfSlot; // into rows, or -1
    rowOfSlot.reserve(size_t(records.size()));
    auto previous = m_records.cbegin();
    qsizetype previousIndex = 0;
    for (auto slot = records.cbegin(); slot != records.cend(); ++slot) {
        // The keys of a slot that stayed are mostly the same string, which
        // is the same without reading it.
        const auto sameKey = [&] {
            return previous.key().constData() == slot.key().constData() &&
                   previous.key().size() == slot.key().size();
        };
        while (previous != m_records.cend() && !sameKey() && previous.key() < slot.key()) {
            ++previous;
            ++previousIndex;
        }
        const void* identity = recordIdentity(slot.value());
        const qsizetype known = previous != m_records.cend() &&
                                        (sameKey() || previous.key() == slot.key()) && identity &&
                                        identity == recordIdentity(previous.value())
                                    ? m_rowOfSlot[size_t(previousIndex)]
                                    : -1;
        if (known >= 0) {
            // Copied, not moved: the model shares the last refresh's rows.
            rowOfSlot.push_back(rows.size());
            rows.append(std::as_const(m_usersArray)[known]);
        } else if (std::optional<UserRow> row = makeRow(slot.value())) {
            rowOfSlot.push_back(rows.size());
            rows.append(std::move(*row));
        } else {
            rowOfSlot.push_back(-1);
        }
    }
    QList<UserRow> sorted;
    sorted.reserve(rows.size());
    std::vector<qsizetype> sortedPosition(size_t(rows.size()));
    for (const qsizetype i : sortedOrder(rows)) {
        sortedPosition[size_t(i)] = sorted.size();
        sorted.append(std::move(rows[i]));
    }
    for (qsizetype& row : rowOfSlot) {
        if (row >= 0) {
            row = sortedPosition[size_t(row)];
        }
    }
    m_usersArray = std::move(sorted);
    m_rowOfSlot = std::move(rowOfSlot);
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
