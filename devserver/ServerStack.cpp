/*
 * Brings up the web host, the messaging server and, if the options ask for it, the media server,
 * collecting each address once its server listens. A step that fails emits failed() itself and
 * returns false or nothing, so start() only has to return. The endpoints share the data folder
 * chosen first, and they are installed after the web host listens because their picture addresses
 * contain its port. The chat configuration needs all the addresses, so it is handed over last,
 * just before ready().
 */
#include "ServerStack.h"

#include "AccountEndpoints.h"
#include "AdEndpoint.h"
#include "AvatarEndpoint.h"
#include "ChatConfig.h"
#include "CountryEndpoint.h"
#include "MapEndpoints.h"
#include "MediaServer.h"
#include "PictureEndpoint.h"
#include "TileEndpoint.h"
#include "TopUsersEndpoint.h"
#include "WebHost.h"
#include "messaging/DevBots.h"
#include "messaging/MessagingServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

ServerStack::ServerStack(const DevStackOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options) {}

// The web host, the messaging server, the bots and the media server are children of this object,
// so QObject deletes them; only the media server is stopped explicitly first.
ServerStack::~ServerStack() {
    stop();
}

void ServerStack::start() {
    if (!prepareDataDir())
        return;

    m_webHost = new WebHost(m_options.sentinel, this);
    RequestLimits limits;
    // The option is in seconds and the limit in milliseconds, so 30 becomes 30000. The head and
    // body limits keep their defaults.
    limits.timeoutMs = m_options.requestTimeoutSeconds * 1000;
    const QString error = m_webHost->start(m_options.webPort, limits);
    if (!error.isEmpty()) {
        emit failed(error);
        return;
    }
    // The port is read back from the listener, not from the options: with port 0 the system picks
    // a free one, and the endpoints below need the real number.
    m_addresses.web = StackAddresses::httpBase(m_webHost->port());
    if (!installAccountEndpoints() || !installDiscoveryEndpoints())
        return;

    const auto messagingPort = startMessagingServer();
    if (!messagingPort)
        return;
    m_addresses.messaging = StackAddresses::rtmpBase(*messagingPort);

    // Without a media server its address stays empty, which readyLine() shows as "none", and
    // start-up ends here, within this call.
    if (!m_options.media) {
        finishStart();
        return;
    }
    m_mediaServer = new MediaServer(this);
    // With a media server, ready() comes from this handler and not from start() itself. Both
    // signals are connected before start() is called, so neither can be missed.
    connect(m_mediaServer, &MediaServer::started, this, [this](quint16 port) {
        m_addresses.media = StackAddresses::rtmpBase(port);
        finishStart();
    });
    connect(m_mediaServer, &MediaServer::failed, this, &ServerStack::failed);
    m_mediaServer->start(m_options.mediaPort);
}

// The destructor calls this too, so MediaServer::stop() runs a second time when the owner has
// already called stop().
void ServerStack::stop() {
    if (m_mediaServer)
        m_mediaServer->stop();
}

bool ServerStack::prepareDataDir() {
    if (m_options.dataDir.isEmpty()) {
        // Held as a member because QTemporaryDir deletes the folder when it is destroyed. A folder
        // named in the options is kept.
        m_tempDataDir = std::make_unique<QTemporaryDir>();
        if (!m_tempDataDir->isValid()) {
            emit failed("cannot create a temporary data folder: " + m_tempDataDir->errorString());
            return false;
        }
        m_dataDir = m_tempDataDir->path();
    } else {
        // Made absolute so that a later change of the working directory does not move the files.
        m_dataDir = QDir(m_options.dataDir).absolutePath();
        if (!QDir().mkpath(m_dataDir)) {
            emit failed("cannot create the data folder " + m_dataDir);
            return false;
        }
    }
    qInfo().noquote() << "data folder:" << m_dataDir;
    return true;
}

bool ServerStack::installAccountEndpoints() {
    const auto accounts = std::make_shared<AccountEndpoints>(m_dataDir);
    QString error = accounts->open();
    // One error string serves the opening and all the seeds: after the first failure the remaining
    // seeds are skipped and that first message is reported.
    for (const AccountSeed& seed : m_options.seedAccounts) {
        if (error.isEmpty())
            error = accounts->seed(seed);
    }
    if (!error.isEmpty()) {
        emit failed(error);
        return false;
    }
    accounts->install(*m_webHost);
    CountryEndpoint(m_options.country, m_options.countryName).install(*m_webHost);
    AdEndpoint().install(*m_webHost);
    const QString picturesBase =
        m_addresses.web.mid(QStringLiteral("http://").size()) + QStringLiteral("pics");
    const auto heldNames = [weakAccounts = std::weak_ptr<AccountEndpoints>(accounts),
                            prefix = QStringLiteral("http://") + picturesBase + '/'] {
        QSet<QString> names;
        if (const auto accounts = weakAccounts.lock()) {
            for (const QString& url : accounts->pictureUrls()) {
                if (url.startsWith(prefix))
                    names.insert(url.mid(prefix.size()));
            }
        }
        return names;
    };
    // Widened to 64 bits before multiplying: 4096 megabytes are 4294967296 bytes, too many for a
    // 32-bit int.
    const auto pictures = std::make_shared<PictureEndpoint>(
        m_dataDir + QStringLiteral("/pics"), picturesBase, heldNames,
        qint64(m_options.pictureMegabytes) * 1024 * 1024);
    if (const QString picturesError = pictures->open(); !picturesError.isEmpty()) {
        emit failed(picturesError);
        return false;
    }
    pictures->install(*m_webHost);
    accounts->setPictureReleased(
        [weakPictures = std::weak_ptr<PictureEndpoint>(pictures)](const QString& url) {
            if (const auto pictures = weakPictures.lock())
                pictures->released(url);
        });
    return true;
}

bool ServerStack::installDiscoveryEndpoints() {
    // The account bots are listed among the top users and stand on the map
    // in their countries, each with a picture of its own.
    QList<Account> botAccounts;
    QJsonArray botEntries;
    for (int i = 0; i < m_options.bots; ++i) {
        const DevBots::Identity bot = DevBots::identity(i);
        // A bot whose name does not begin with '@' gets neither a top users entry nor a place on
        // the map.
        if (!bot.name.startsWith(QLatin1Char('@')))
            continue;
        const QString picture =
            m_addresses.web + QStringLiteral("avatars/%1.png").arg(bot.deviceId);
        Account account;
        account.name = bot.name;
        account.gender = bot.gender;
        account.likes = bot.likes;
        account.picUrl = picture;
        botAccounts.append(account);
        botEntries.append(QJsonObject{{"id", bot.deviceId},
                                      {"username", bot.name},
                                      {"latitude", bot.latitude},
                                      {"longitude", bot.longitude},
                                      {"picurl", picture},
                                      {"gender", bot.gender}});
    }
    const auto topUsers = std::make_shared<TopUsersEndpoint>(m_dataDir, botAccounts);
    const auto map = std::make_shared<MapEndpoints>(m_dataDir, botEntries);
    // Both stores are opened before the first result is looked at; if both fail, only the message
    // of the top users is emitted.
    for (const QString& error : {topUsers->open(), map->open()}) {
        if (!error.isEmpty()) {
            emit failed(error);
            return false;
        }
    }
    topUsers->install(*m_webHost);
    map->install(*m_webHost);
    std::make_shared<TileEndpoint>(m_dataDir + QStringLiteral("/tiles"))->install(*m_webHost);
    AvatarEndpoint::install(*m_webHost);
    return true;
}

std::optional<quint16> ServerStack::startMessagingServer() {
    m_messagingServer = new MessagingServer({m_options.bannedDevices, m_options.busyUsers}, this);
    const QString error = m_messagingServer->listen(m_options.rtmpPort);
    if (!error.isEmpty()) {
        emit failed(error);
        return std::nullopt;
    }
    // Control fields with these keys are passed to the messaging server; the web host applies the
    // others itself.
    m_webHost->setControlExtension(MessagingServer::controlKeys(),
                                   [this](const ControlState::Fields& fields) {
                                       return m_messagingServer->applyControl(fields);
                                   });
    if (m_options.bots > 0) {
        // The bots connect as clients, so they are made only after listen() has succeeded and get
        // the port really in use.
        m_bots = new DevBots(m_messagingServer->port(), m_options.bots,
                             m_options.botChatSeconds * 1000, this);
        m_bots->start();
    }
    return m_messagingServer->port();
}

void ServerStack::finishStart() {
    // The overrides are applied after the addresses, so an override of the same key wins. Until
    // setChatConfig() is called the web host answers chat02.xml with 503.
    ChatConfig config(m_addresses);
    for (const auto& [key, value] : m_options.configOverrides)
        config.set(key, value);
    m_webHost->setChatConfig(config);
    if (m_bots && !m_addresses.media.isEmpty())
        m_bots->setMediaServer(m_addresses.media + QStringLiteral("live"));
    emit ready(m_addresses);
}
