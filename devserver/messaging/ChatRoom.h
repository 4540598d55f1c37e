#pragma once

#include "ChatUser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace rtmp {
class RtmpServer;
class ServerConnection;
class ServerSharedObject;
} // namespace rtmp

// One application instance of the messaging server: a public room
// ("chat/<id>") or a private room ("private/<id>"). It admits users, keeps
// one slot per user in its "users_so", and relays the clients' calls to the
// room or to the one user a call names. Senders are always the connection
// a call came from.
class ChatRoom : public QObject {
    Q_OBJECT

public:
    enum class Kind { Public, Private };

    ChatRoom(rtmp::RtmpServer* server, Kind kind, const QString& app, const QString& id,
             const QString& name, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    QString app() const { return m_app; }
    QString id() const { return m_id; }
    QString name() const { return m_name; }
    bool hasUser(const QString& name) const;
    // roomDeleted has gone out: nobody new may enter.
    bool isDeleted() const { return m_deleted; }
    int userCount() const { return int(m_members.size()); }
    // The count clients are told: the users plus any extra set for tests.
    int shownCount() const { return userCount() + m_extraUsers; }
    void setExtraUsers(int extra);
    QList<rtmp::ServerConnection*> connections() const;
    rtmp::ServerConnection* connectionOf(const QString& name) const;

    // Accepts the connection into the room and greets it.
    void admit(rtmp::ServerConnection* connection, const ChatUser& user);
    // Sends roomDeleted to everyone; clients then leave by themselves.
    void deleteRoom();
    void call(const QString& name, const QList<rtmp::AmfValue>& arguments);

    static bool isPrivateRoomId(const QString& id);
    // The reporter text clients treat as the server's own verdict; no user
    // may send it.
    static constexpr auto serverReporter = "127.0.0.1";

signals:
    void countChanged(int shownCount);
    // The callee accepted: both names may now enter the private room.
    void privateRoomAgreed(const QString& privateId, const QStringList& names);
    void emptied();

private:
    struct Member {
        QPointer<rtmp::ServerConnection> connection;
        ChatUser user;
        QString slot;
        QSet<quint64> invitedBy; // connection ids of callers awaiting an answer
        QSet<quint64> likedBy;
    };

    Member* member(rtmp::ServerConnection* connection);
    Member* member(const QString& name);
    rtmp::ServerSharedObject* users();
    void publish(const Member& member);
    void leave(rtmp::ServerConnection* connection);
    void announceCount();
    void handleCall(rtmp::ServerConnection* from, const QString& name,
                    const QList<rtmp::AmfValue>& arguments);
    void relayChat(Member& from, const QList<rtmp::AmfValue>& arguments);
    void relayPrivate(Member& from, const QList<rtmp::AmfValue>& arguments);
    void relayToNamed(Member& from, const QList<rtmp::AmfValue>& arguments, const QString& callName,
                      const rtmp::AmfValue& argument);
    void relayLike(Member& from, const QList<rtmp::AmfValue>& arguments);
    void invite(Member& from, const QList<rtmp::AmfValue>& arguments);
    void answerInvitation(Member& from, const QList<rtmp::AmfValue>& arguments, bool accepted);

    rtmp::RtmpServer* m_server;
    Kind m_kind;
    QString m_app;
    QString m_id;
    QString m_name;
    int m_extraUsers = 0;
    bool m_deleted = false;
    QList<Member> m_members;
};
