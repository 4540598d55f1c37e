#pragma once

#include "AmfValue.h"
#include "SharedObject.h"
#include "UserRow.h"
#include "UsersModel.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The users tab: builds the rows from the users shared object on every
// refresh, orders them, applies the search and hands the result to the model
// as a difference.
class UsersList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(UsersModel* model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE searchInputHandler NOTIFY searchTextChanged)

public:
    static constexpr int refreshIntervalMs = 3000;

    explicit UsersList(QObject* parent = nullptr);

    // The slots are read on every refresh; no change notification is used.
    void setSource(rtmp::SharedObject* users) { m_source = users; }

    // A fresh view: new model and rows, empty search, the flags preference
    // as the profile has it now; starts the timer and refreshes once.
    void createUsers(bool showFlags);
    // The tab is left.
    void stop() { m_timer.stop(); }
    bool isRunning() const { return m_timer.isActive(); }

    // One refresh from the slots (slot name to user record); returns the number of rows built,
    // before the search, which decides the busy indicator.
    int updateUsers(const QMap<QString, rtmp::AmfValue>& records);
    void searchInputHandler(const QString& text);
    bool filterUsers(const UserRow& row) const;

    UsersModel* model() const { return m_model; }
    QString searchText() const { return m_searchText; }
    // The ordered rows of the last refresh, search not applied.
    const QList<UserRow>& usersArray() const { return m_usersArray; }

    static QString genderSort(const rtmp::AmfValue& record);
    static QString userSort(const rtmp::AmfValue& record);
    // No row for a record that is not an object or has no name.
    static std::optional<UserRow> makeRow(const rtmp::AmfValue& record);
    // The rows' order: women, then men, then the rest, each by the user key
    // ignoring case; ties keep the slots' order.
    static std::vector<qsizetype> sortedOrder(const QList<UserRow>& rows);

signals:
    void modelChanged();
    void searchTextChanged();
    void refreshed(int rowsBuilt);

private:
    void timerTick();
    void showFiltered();

    QPointer<rtmp::SharedObject> m_source;
    UsersModel* m_model = nullptr;
    QTimer m_timer;
    QString m_searchText;
    QRegularExpression m_search;
    QList<UserRow> m_usersArray;
    // The last refresh's slots, and where each one's row is in
    // m_usersArray (-1 for none): a record is shared and never changes while
    // held, so a slot holding the same record takes its row over without
    // being read again. The records are held so that no new one takes an
    // address.
    QMap<QString, rtmp::AmfValue> m_records;
    std::vector<qsizetype> m_rowOfSlot;
};
