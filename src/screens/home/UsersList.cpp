#include "UsersList.h"

#include "RecordFields.h"

#include <algorithm>

UsersList::UsersList(QObject* parent)
    : QObject(parent) {
    m_timer.setInterval(refreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UsersList::timerTick);
    m_model = new UserModel(false, this);
}

void UsersList::createUsers(bool showFlags) {
    UserModel* old = m_model;
    m_model = new UserModel(showFlags, this);
    emit modelChanged();
    old->deleteLater();
    m_usersArray.clear();
    m_searchText.clear();
    m_search = QRegularExpression();
    emit searchTextChanged();
    m_timer.start();
    timerTick();
}

void UsersList::timerTick() {
    updateUsers(m_source ? m_source->data() : QMap<QString, rtmp::AmfValue>());
}

QString UsersList::genderSort(const rtmp::AmfValue& record) {
    const QString gender = record["gender"].toString();
    if (gender == u"female") {
        return QStringLiteral("1");
    }
    if (gender == u"male") {
        return QStringLiteral("0");
    }
    return {};
}

QString UsersList::userSort(const rtmp::AmfValue& record) {
    // Each rule that holds replaces what an earlier one set; the order of the
    // rules is what makes the groups.
    const QString name = record["UserName"].toString();
    const QString gender = record["gender"].toString();
    const bool streaming = RecordFields::isTrue(record["streaming"]);
    QString key = name;
    if (gender == u"female" && streaming) {
        key = QString(19, u'0') + name;
    }
    if (gender == u"male" && streaming) {
        key = QString(8, u'0') + name;
    }
    if (!streaming) {
        key = QString(7, u'0') + name;
    }
    if (streaming && RecordFields::isTrue(record["safeCam"]) && gender == u"male") {
        key = QString(9, u'0') + name;
    }
    if (!RecordFields::isTrue(record["userReg"])) {
        key = u'z' + name;
    }
    return key;
}

std::optional<UserRow> UsersList::makeRow(const rtmp::AmfValue& record) {
    const QString name = record["UserName"].toString();
    if (!RecordFields::isRecord(record) || name.isEmpty()) {
        return std::nullopt;
    }
    UserRow row;
    row.label = name;
    row.gender = record["gender"].toString();
    row.streaming = RecordFields::isTrue(record["streaming"]);
    row.safeCam = RecordFields::isTrue(record["safeCam"]);
    row.pais = record["myCountry"].toString();
    row.countryCode = record["myCountryCode"].toString();
    row.mobileUser = record["mobileUser"];
    row.userPIC = record["myPicURL"].toString();
    row.isVIP = record["isVIP"];
    row.userSort = userSort(record);
    row.genderSort = genderSort(record);
    row.guestUser = record["guestUser"];
    row.userReg = RecordFields::isTrue(record["userReg"]);
    row.deviceID = record["deviceID"].toString();
    row.likes = RecordFields::count(record["likes"]);
    return row;
}

void UsersList::sortRows(QList<UserRow>& rows) {
    // Stable, so that rows equal in both keys keep the slots' order and a
    // refresh of an unchanged room moves nothing.
    std::stable_sort(rows.begin(), rows.end(), [](const UserRow& a, const UserRow& b) {
        const int gender = QString::compare(a.genderSort, b.genderSort, Qt::CaseSensitive);
        if (gender != 0) {
            return gender > 0;
        }
        return QString::compare(a.userSort, b.userSort, Qt::CaseInsensitive) < 0;
    });
}

int UsersList::updateUsers(const QMap<QString, rtmp::AmfValue>& records) {
    QList<UserRow> rows;
    rows.reserve(records.size());
    for (const rtmp::AmfValue& record : records) {
        if (std::optional<UserRow> row = makeRow(record)) {
            rows.append(std::move(*row));
        }
    }
    sortRows(rows);
    m_usersArray = std::move(rows);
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
