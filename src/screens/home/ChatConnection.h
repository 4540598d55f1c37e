#pragma once

#include "AmfValue.h"
#include "NetConnection.h"
#include "SharedObject.h"

#include <QObject>
#include <QString>

#include <memory>

class Main;

namespace rtmp {
class RemoteClient;
}

// The home screen's one connection to the messaging server: the connect
// record, the two shared objects of every connection, the status codes and
// the room change. Each home screen has its own; a room change reuses it.
class ChatConnection : public QObject {
    Q_OBJECT

public:
    static constexpr const char* connectFailedText = "Connection failed, please try again";

    // client receives the server's calls on the connection and on users_so;
    // it must outlive this object.
    ChatConnection(Main* main, rtmp::RemoteClient* client, QObject* parent = nullptr);
    ~ChatConnection() override;

    // The first connection of a screen: rtmpURL + roomID.
    void open();
    // Every move to another room: set changingRoom, so that the coming
    // close is not taken as a drop, close, cover the screen, connect again.
    void changeRoom(const QString& address);
    // Leaving the screen: closed the same way, with no new connection.
    void leave();
    // The server deleted the current room: back to the lobby.
    void roomDeleted();
    // A remote call with no result handler; nothing is sent while closed.
    void call(const QString& name, const QList<rtmp::AmfValue>& arguments);

    rtmp::NetConnection* connection() { return &m_connection; }
    // The current connection's objects; null before the first success.
    rtmp::SharedObject* usersSO() const { return m_users.get(); }
    rtmp::SharedObject* roomsSO() const { return m_rooms.get(); }
    bool coverShown() const { return m_cover; }
    QString address() const { return m_connection.uri(); }

    void netStatusHandler(const QString& code, const rtmp::AmfValue& info);

signals:
    // The room-change cover (chRoomBG) came or went.
    void coverShownChanged(bool shown);
    // Both shared objects of a new connection are open.
    void sharedObjectsChanged();
    // The user is being sent to the login screen; the screen goes away.
    void leavingForLogin();
    // Steps of a drop and of roomDeleted that belong to other concerns, in
    // the order they must run; the frame routes them.
    void shownChatMustEmpty();
    void privateMessagesMustClose();
    void broadcastMustStop();
    void playerMustClose();
    void roomChangeCounted();
    // A new room is being entered: "Connecting..." and the chat tab.
    void enteringRoom();

private:
    void manageSO();
    void beginChange();
    void connectTo(const QString& address);
    void goLogin();
    void setCover(bool shown);

    Main* m_main;
    rtmp::RemoteClient* m_client;
    rtmp::NetConnection m_connection;
    std::unique_ptr<rtmp::SharedObject> m_users;
    std::unique_ptr<rtmp::SharedObject> m_rooms;
    bool m_cover = false;
    // Set once the screen is left or the user sent to the login screen: the
    // status codes that follow (a rejection is followed by a close) belong
    // to a screen that is going away.
    bool m_finished = false;
};
