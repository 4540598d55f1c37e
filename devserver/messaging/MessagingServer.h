#pragma once

#include "RoomCatalog.h"
#include "RtmpServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class ChatRoom;

// The dev messaging server: public rooms at "chat/<roomID>", private call
// rooms at "private/<id>", on the server role of src/rtmp. Listens on
// loopback only.
class MessagingServer : public QObject {
    Q_OBJECT

public:
    struct Options {
        QStringList bannedDevices;
        int busyUsers = 0; // extra users shown for the busy room
    };
    using Fields = QList<QPair<QString, QByteArray>>;

    explicit MessagingServer(const Options& options, QObject* parent = nullptr);
    ~MessagingServer() override;

    // Returns an error message, empty on success.
    QString listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

    // What tests and operators may order, each field of a control form:
    //   deleteRoom=ID      roomDeleted to everyone in the room; a public room
    //                      other than the lobby is then gone from the list
    //   dropUser=NAME      close that user's connections
    //   rejectNext=MSG     reject the next connect with that text
    //   banDevice=ID       reject connects from that device from now on
    //   adminMessage=TEXT  receiveAdminMessage to every user
    //   serverMessage=TEXT serverMSG to every user
    //   flagUser=NAME      flagMe with the server's own reporter text
    //   reportUser=N:NAME  flagMe from N distinct reporters, "dev-reporter-1"
    //                      to "dev-reporter-N", so that a later order of
    //                      fewer repeats reporters already counted
    //   likeBurst=N:NAME   likeMe from N likers, "DevFan1" to "DevFanN"
    //   busyUsers=N        extra users shown for the busy room
    // Checks every field first; on an error nothing is applied.
    static QStringList controlKeys();
    QString applyControl(const Fields& fields);

    QString deleteRoom(const QString& id);
    QString dropUser(const QString& name);
    void rejectNext(const QString& message) { m_rejectNext = message; }
    void banDevice(const QString& deviceId) { m_banned.insert(deviceId); }
    void sendToEveryone(const QString& call, const QString& text);
    QString flagUser(const QString& name);
    // A report or like from each of `count` made-up users to NAME.
    void scriptedCalls(const QString& call, const QString& name, int count);
    void setBusyUsers(int extra);

private:
    void onConnectRequested(rtmp::ServerConnection* connection);
    // The room a connect asks for, made when needed; nothing, with the
    // rejection text, when it cannot be entered.
    ChatRoom* roomFor(const QString& app, const QString& userName, QString* error);
    ChatRoom* createRoom(const QString& app, const QString& id, const QString& name,
                         bool isPrivate);
    void publishRoom(const RoomCatalog::Room& room);
    QList<rtmp::ServerConnection*> connectionsOf(const QString& name) const;
    QString checkField(const QString& key, const QString& value) const;
    void applyField(const QString& key, const QString& value);

    rtmp::RtmpServer m_server;
    RoomCatalog m_catalog;
    QHash<QString, ChatRoom*> m_rooms;          // by application instance
    QHash<QString, QStringList> m_privateRooms; // agreed id -> the two names
    QSet<QString> m_banned;
    std::optional<QString> m_rejectNext;
};
