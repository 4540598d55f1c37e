/*
 * Plays a set of chat users, each a Bot with its own connection, connect record and chat timer. A
 * bot's index picks its profile, room and colour. start() makes every bot connect; a successful
 * connect starts the chat timer, and each line said sets it again. Calls from the server reach the
 * handlers set up in the constructor, and a call taken or a room deleted leads to moveTo, which
 * reconnects the bot elsewhere. Cameras run beside this and report through updateStatus whenever
 * they go live or stop.
 */
#include "DevBots.h"

#include "AmfValue.h"
#include "BotCamera.h"
#include "ChatWire.h"
#include "NetConnection.h"
#include "RemoteClient.h"
#include "StatusCodes.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcDevBots, "brizzolan.devserver.bots")

using rtmp::AmfObject;
using rtmp::AmfValue;
namespace status = rtmp::status;
namespace toClient = wire::toClient;
namespace toServer = wire::toServer;

namespace {
// The text fields point at string literals, so the copy each bot keeps in m_profile stays valid.
struct Profile {
    const char* name;
    const char* gender;
    bool streaming;
    bool safeCam;
    double likes;
    const char* countryCode;
    const char* country;
    double latitude;
    double longitude;
};

// Women and men, accounts ("@") and guests, like counts on both sides of
// the list's thresholds. On camera: a woman and a safe-cam man, whose taps
// open the player, and a man without safe cam, whose tap opens the user
// pop-up.
const Profile profiles[] = {
    {"@Giulia", "female", true, true, 120, "IT", "Italy", 41.90, 12.50},
    {"Marco", "male", false, false, 0, "IT", "Italy", 45.46, 9.19},
    {"@Sofia", "female", false, false, 55, "ES", "Spain", 40.42, -3.70},
    {"@Lukas", "male", true, false, 8, "DE", "Germany", 52.52, 13.40},
    {"Amelie", "female", false, false, 0, "FR", "France", 48.86, 2.35},
    {"@Kenji", "male", true, true, 300, "JP", "Japan", 35.68, 139.69},
    {"Noah", "male", false, false, 0, "US", "United States", 40.71, -74.01},
    {"@Ana", "female", true, false, 49, "BR", "Brazil", -23.55, -46.63},
};

// With 5 rooms and 8 profiles, which share no factor, the same pairing of room and profile returns
// only after 40 bots: bot 0 is in "lobby", while bot 8, of the same profile, is in "party".
const char* const rooms[] = {"lobby", "music", "sports", "party", "friends"};

// The one bot that takes calls: a man without safe cam, so a tap on him
// opens the user pop-up. Every other bot declines.
constexpr char answeringBot[] = "@Lukas";
constexpr int answerAfterMs = 3000;
const QString lobby = QStringLiteral("lobby");

// A private room identifier of the form clients make.
QString privateRoomId() {
    static constexpr char characters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString id = QStringLiteral("P2P_");
    // Adds 20 characters to the 4 of the prefix, 24 in all. sizeof counts the closing NUL, so the
    // bound is 37 - 1 = 36 and the index runs from 0 to 35, never reaching the NUL.
    for (int i = 0; i < 20; ++i)
        id.append(QLatin1Char(
            characters[QRandomGenerator::system()->bounded(int(sizeof(characters)) - 1)]));
    return id;
}

const char* const lines[] = {
    "hi everyone",      "how is it going?",         "anyone from europe here?",
    "nice music today", "who wants to chat?",       "good evening all",
    "what a day",       "hello from the dev stack", "brb, coffee",
    "that was funny",
};

const double colours[] = {0xFF0000, 0x0000FF, 0x009900, 0xFF6600, 0x9900CC, 0x333333};

// The account bot in the lobby that answers private messages, so that one
// app can try them both ways.
constexpr auto pmReplier = "@Giulia";
constexpr int pmReplyDelayMs = 1500;
} // namespace

DevBots::Identity DevBots::identity(int index) {
    const Profile& p = profiles[index % std::size(profiles)];
    const int round = index / int(std::size(profiles));
    // Bots of later rounds stand a little apart from the first one.
    const double offset = 0.37 * round;
    return {round == 0 ? QString::fromLatin1(p.name)
                       : QStringLiteral("%1%2").arg(QString::fromLatin1(p.name)).arg(round + 1),
            QString::fromLatin1(p.gender),
            int(p.likes),
            QStringLiteral("devbot-%1").arg(index + 1),
            p.latitude + offset,
            p.longitude + offset};
}

// One simulated user, a child of the DevBots that made it. Timers and signal connections name the
// bot as their context, so none of their lambdas runs once it is gone.
class DevBots::Bot : public QObject {
public:
    Bot(quint16 port, int index, int chatEveryMs, QObject* parent)
        : QObject(parent)
        , m_index(index)
        , m_server(QStringLiteral("rtmp://127.0.0.1:%1/").arg(port))
        , m_homeRoom(QStringLiteral("chat/") + QString::fromLatin1(rooms[index % std::size(rooms)]))
        , m_room(m_homeRoom)
        , m_chatEveryMs(chatEveryMs) {
        const Profile& p = profiles[index % std::size(profiles)];
        const Identity identity = DevBots::identity(index);
        m_profile = p;
        m_record.set("UserName", identity.name);
        m_record.set("myGender", identity.gender);
        m_record.set("myPicURL", "");
        m_record.set("myCountry", p.country);
        m_record.set("myCountryCode", p.countryCode);
        m_record.set("myDeviceID", identity.deviceId);
        m_record.set("appVer", wire::protocolVersion);
        m_record.set("myAge", 18.0);
        m_record.set("likes", p.likes);
        if (p.safeCam)
            m_record.set("safeCam", true);
        m_colour = colours[index % std::size(colours)];

        m_connection.setClient(&m_handlers);
        // Calls the bots do nothing about get an empty handler. Keep this loop ahead of the block
        // for pmReplier, which registers onPVChatMSG once more, so that the replying handler is
        // the last one set.
        for (const char* call :
             {toClient::setRoomNameAndID, toClient::currentRoomUsers, toClient::onChatMSG,
              toClient::onPVChatMSG, toClient::serverMSG, toClient::receiveAdminMessage,
              toClient::ignoredMe, toClient::likeMe, toClient::flagMe, toClient::callAccepted,
              toClient::rejectedPV, toClient::serverMsg9, toClient::close})
            m_handlers.on(call, [](const QList<AmfValue>&) {});
        // Matches the first round alone, since "@Giulia2" is a different name. name() reads
        // m_record, so the record has to be filled before this point.
        if (name() == QLatin1String(pmReplier)) {
            m_handlers.on(toClient::onPVChatMSG, [this](const QList<AmfValue>& arguments) {
                replyPrivately(arguments.value(0).toString(), arguments.value(1).toString());
            });
        }
        m_handlers.on(toClient::rec2PV,
                      [this](const QList<AmfValue>& arguments) { answerCall(arguments.value(0)); });
        // Like a client: a deleted room sends the bot back, a deleted public
        // room to the lobby.
        m_handlers.on(toClient::roomDeleted, [this](const QList<AmfValue>&) {
            // After a call the bot returns to the room it came from, so m_homeRoom is left alone.
            // When a public room goes, m_homeRoom itself must change, or a later call would send
            // the bot back to a room that no longer exists.
            if (!inPrivateRoom())
                m_homeRoom = QStringLiteral("chat/") + lobby;
            moveTo(m_homeRoom);
        });
        QObject::connect(
            &m_connection, &rtmp::NetConnection::status, this,
            [this](const QString& code, const AmfValue& info) { onStatus(code, info); });
        // Single shot, because scheduleChat draws a new random delay for every line.
        m_chatTimer.setSingleShot(true);
        QObject::connect(&m_chatTimer, &QTimer::timeout, this, [this] { chat(); });
    }

    // Connects to whatever m_room holds at this moment, so moveTo sets it first. The same record
    // goes out each time, which keeps name and device id the same across rooms.
    void enter() { m_connection.connect(m_server + m_room, {AmfValue(m_record)}); }

    QString name() const { return m_record.value("UserName").toString(); }
    // Only the first bot of each camera profile broadcasts, so that a busy
    // room does not start hundreds of encoders.
    bool broadcasts() const { return m_profile.streaming && m_index < int(std::size(profiles)); }

    void setMediaApp(const QString& mediaApp) { m_mediaApp = mediaApp; }

    // The camera is given m_mediaApp here, so setMediaApp has to come first. A further call does
    // nothing while m_camera exists.
    void startCamera(int look) {
        if (!broadcasts() || m_camera)
            return;
        m_camera = std::make_unique<BotCamera>(m_mediaApp, name(), look, this);
        // If the camera goes live before the bot is in a room, nothing is sent here; onStatus
        // makes up for it on connecting by looking at isLive().
        QObject::connect(m_camera.get(), &BotCamera::liveChanged, this, [this](bool live) {
            if (m_connection.isConnected())
                m_connection.call(toServer::updateStatus, {live});
        });
        m_camera->start();
    }

private:
    bool inPrivateRoom() const { return m_room.startsWith(QLatin1String("private/")); }

    // Declining lets a caller see the answer; the answering bot accepts
    // after a while, unless it is already in a call.
    void answerCall(const AmfValue& caller) {
        // A second caller during the wait is declined as well, so one bot never has two answers
        // under way.
        if (name() != QLatin1String(answeringBot) || inPrivateRoom() || m_answerPending) {
            m_connection.call(toServer::PVrejected, {caller, m_record.value("UserName")});
            return;
        }
        m_answerPending = true;
        // The caller is captured by value because the handler's argument is gone when the timer
        // fires. The connection may also have dropped during the wait, hence the test inside.
        QTimer::singleShot(answerAfterMs, this, [this, caller] {
            m_answerPending = false;
            if (!m_connection.isConnected())
                return;
            const QString id = privateRoomId();
            // The server opens a private room only to names recorded for its id, so the acceptance
            // has to go out on the old connection before moveTo closes it.
            m_connection.call(toServer::connectPVRoom, {caller, id});
            qCInfo(lcDevBots).noquote() << name() << "takes the call of" << caller.toString();
            moveTo(QStringLiteral("private/") + id);
        });
    }

    // m_moving is set before close() so that onStatus does not take the closing for an operator's
    // drop. It is cleared by the next successful connect.
    void moveTo(const QString& room) {
        m_privateCamera.reset();
        m_room = room;
        m_moving = true;
        m_connection.close();
        enter();
    }

    // In a private room a camera is found by device id.
    void startPrivateCamera() {
        if (m_mediaApp.isEmpty())
            return;
        // The room camera in m_camera is not touched and keeps running during the call; this one
        // lasts until moveTo resets it.
        m_privateCamera = std::make_unique<BotCamera>(
            m_mediaApp, m_record.value("myDeviceID").toString(), m_index, this);
        QObject::connect(m_privateCamera.get(), &BotCamera::liveChanged, this, [this](bool live) {
            if (m_connection.isConnected())
                m_connection.call(toServer::updateStatus, {live});
        });
        m_privateCamera->start();
    }

    void onStatus(const QString& code, const AmfValue& info) {
        const QString name = this->name();
        if (code == QLatin1String(status::connectSuccess)) {
            m_moving = false;
            qCInfo(lcDevBots).noquote() << name << "is in" << m_room;
            if (inPrivateRoom())
                startPrivateCamera();
            else if (m_camera && m_camera->isLive())
                m_connection.call(toServer::updateStatus, {true});
            // Restarting a running timer replaces its delay, so a bot that has moved still has a
            // single line pending.
            scheduleChat();
        } else if (code == QLatin1String(status::connectRejected)) {
            qCWarning(lcDevBots).noquote()
                << name << "was turned away:" << info["application"]["msg"].toString();
        } else if (code == QLatin1String(status::connectClosed) && !m_moving) {
            // Dropped by an operator: the bot stays away.
            m_chatTimer.stop();
            qCInfo(lcDevBots).noquote() << name << "left the chat";
        }
    }

    void replyPrivately(const QString& message, const QString& sender) {
        if (sender.isEmpty())
            return;
        const QString reply = QStringLiteral("You wrote: ") + message.left(60);
        QTimer::singleShot(pmReplyDelayMs, this, [this, reply, sender] {
            if (m_connection.isConnected())
                m_connection.call(toServer::onPrivateChatMSG, {reply, sender});
        });
    }

    // Half the mean plus a random part from 0 to the full mean gives that mean on average: 30000
    // yields 15000 to 45000 ms. The + 1 is there because bounded() excludes its upper end, and
    // qMax keeps the delay from being 0.
    void scheduleChat() {
        const int half = qMax(1, m_chatEveryMs / 2);
        m_chatTimer.start(half + int(QRandomGenerator::global()->bounded(m_chatEveryMs + 1)));
    }

    // Without a connection the chain of lines ends here, and the next successful connect starts it
    // again.
    void chat() {
        if (!m_connection.isConnected())
            return;
        const char* line = lines[QRandomGenerator::global()->bounded(int(std::size(lines)))];
        m_connection.call(toServer::onChatMSG, {QString::fromLatin1(line), m_colour});
        scheduleChat();
    }

    int m_index;
    QString m_server;
    QString m_homeRoom; // "chat/<id>": where the bot sits, and goes back to after a call
    // The application path in use, "chat/<id>" or "private/<id>"; its prefix is what tells
    // inPrivateRoom about a call.
    QString m_room;
    QString m_mediaApp;
    bool m_answerPending = false;
    int m_chatEveryMs;
    Profile m_profile{};
    AmfObject m_record;
    double m_colour = 0;
    bool m_moving = false;
    rtmp::NetConnection m_connection;
    rtmp::RemoteClient m_handlers;
    QTimer m_chatTimer;
    // Both cameras are also children of the bot. Members are destroyed before the QObject base
    // deletes its children, and a deleted child leaves its parent's list, so neither is deleted
    // twice.
    std::unique_ptr<BotCamera> m_camera;
    std::unique_ptr<BotCamera> m_privateCamera;
};

// Creates the bots without connecting them, so the messaging server need not be listening until
// start().
DevBots::DevBots(quint16 messagingPort, int count, int chatEveryMs, QObject* parent)
    : QObject(parent) {
    for (int i = 0; i < count; ++i)
        m_bots.append(new Bot(messagingPort, i, chatEveryMs, this));
}

DevBots::~DevBots() = default;

void DevBots::start() {
    for (Bot* bot : std::as_const(m_bots))
        bot->enter();
}

// Every bot gets the address, since one that does not broadcast may still need it for a private
// call. look counts broadcasting bots only, so with 8 or more bots the looks are 0 to 3. On a
// second call running room cameras stay as they are, and private cameras started later use the new
// address.
void DevBots::setMediaServer(const QString& mediaApp) {
    int look = 0;
    for (Bot* bot : std::as_const(m_bots)) {
        bot->setMediaApp(mediaApp);
        if (bot->broadcasts())
            bot->startCamera(look++);
    }
}

QStringList DevBots::broadcasters() const {
    QStringList names;
    for (const Bot* bot : m_bots) {
        if (bot->broadcasts())
            names.append(bot->name());
    }
    return names;
}
