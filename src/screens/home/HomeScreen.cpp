/*
 * Assembles the home screen from its parts and decides which of them is in view. initialize()
 * builds the parts once, joins their signals, fills the table of server calls and then opens the
 * connection. From there on control comes from the server through that table and from the user
 * through tabHandler and the click methods; the parts answer with signals that are routed here.
 * m_tab tells a current tap from a late one. enterRoom and leaveFor end the broadcast before they
 * touch the connection, so that the server can still be told.
 */
#include "HomeScreen.h"

#include "CameraPublisher.h"
#include "ChatConnection.h"
#include "ChatWire.h"
#include "Main.h"
#include "Moderation.h"
#include "NavigationEvents.h"
#include "NetConnection.h"
#include "ProfileManager.h"
#include "RecordFields.h"
#include "RoomsList.h"
#include "ServerCalls.h"
#include "UsersList.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcHomeScreen, "brizzolan.home")

using Args = QList<rtmp::AmfValue>;
namespace toClient = wire::toClient;

namespace {
const QString connectingTitle = QStringLiteral("Connecting...");
} // namespace

// The lists are made here and not in initialize(), because the destructor stops their timers
// without a test, even if initialize() never ran.
HomeScreen::HomeScreen(QObject* parent)
    : ScreenController(parent)
    , m_users(std::make_unique<UsersList>())
    , m_rooms(std::make_unique<RoomsList>()) {
    connect(m_users.get(), &UsersList::refreshed, this, &HomeScreen::listRefreshed);
    connect(m_rooms.get(), &RoomsList::refreshed, this, &HomeScreen::listRefreshed);
}

HomeScreen::~HomeScreen() {
    stopListTimers();
    // The connection goes before the table its client lives in.
    m_privateCalls.reset();
    // The camera goes before the publisher and the connection, and the player before the
    // moderation: each was built with a plain pointer to the latter.
    m_camera.reset();
    m_publisher.reset();
    m_player.reset();
    m_pm.reset();
    m_moderation.reset();
    m_connection.reset();
}

bool HomeScreen::coverShown() const {
    return m_connection && m_connection->coverShown();
}

void HomeScreen::initialize() {
    // A second run would replace parts that signals and handlers already point to.
    if (!m_main || m_initialized) {
        qCWarning(lcHomeScreen) << "initialize: no Main, or called twice";
        return;
    }
    m_initialized = true;

    m_calls = std::make_unique<ServerCalls>([main = m_main] { return main && main->APPisIdle; });
    m_connection = std::make_unique<ChatConnection>(m_main, m_calls->client());
    // Lets a part send remote calls without knowing the connection. The pointer inside is a plain
    // one, so the function may be called only while m_connection lives.
    const auto remoteCall = [connection = m_connection.get()](const QString& name,
                                                              const Args& arguments) {
        connection->call(name, arguments);
    };
    m_moderation = std::make_unique<Moderation>(m_main, remoteCall);
    m_chat = std::make_unique<RoomChat>(m_main, remoteCall);
    rtmp::NetConnection* chatInput = m_connection->connection();
    connect(m_chat.get(), &RoomChat::inputCanWait, chatInput, &rtmp::NetConnection::holdInput);
    connect(m_chat.get(), &RoomChat::inputWanted, chatInput, &rtmp::NetConnection::takeInput);
    m_pm = std::make_unique<PrivateMessages>(m_main, remoteCall, m_chat.get());
    m_player = std::make_unique<BroadcastPlayer>(m_main, m_moderation.get());
    const Main::Services& services = m_main->services();
    // The factory is optional. Without it CameraBroadcast gets a null publisher, which it accepts:
    // a tap that would start a broadcast then only leads back to the chat view.
    if (services.makeCameraPublisher) {
        m_publisher = services.makeCameraPublisher();
    }
    m_camera = std::make_unique<CameraBroadcast>(m_main, m_connection.get(), m_publisher.get(),
                                                 services.cameraPermission);
    m_privateCalls = std::make_unique<PrivateCalls>(m_main, m_connection.get());
    emit roomChatChanged();
    // Must follow the creation of m_privateCalls, whose pointer is copied into the handlers there.
    registerServerCalls();

    BroadcastPlayer* player = m_player.get();
    connect(player, &BroadcastPlayer::chatTabWanted, this, [this] { selectTab(ChatTab); });
    connect(player, &BroadcastPlayer::receivingVideoChanged, this,
            [this] { m_chat->setPlayerOpen(m_player->receivingVideo()); });
    CameraBroadcast* camera = m_camera.get();
    connect(camera, &CameraBroadcast::chatTabWanted, this, [this] { selectTab(ChatTab); });
    connect(camera, &CameraBroadcast::chatViewWanted, this, &HomeScreen::buildChat);
    wireModeration();

    ChatConnection* connection = m_connection.get();
    connect(connection, &ChatConnection::coverShownChanged, this, &HomeScreen::coverShownChanged);
    connect(connection, &ChatConnection::leavingForLogin, this, &HomeScreen::stopListTimers);
    connect(connection, &ChatConnection::broadcastMustStop, camera,
            &CameraBroadcast::stopIfSending);
    connect(connection, &ChatConnection::playerMustClose, player, &BroadcastPlayer::closeIfOpen);
    connect(connection, &ChatConnection::privateMessagesMustClose, this,
            &HomeScreen::privateMessagesMustClose);
    connect(connection, &ChatConnection::roomChangeCounted, this, [this] { ++m_roomChangeTimes; });
    // Every success replaces the shared objects, so both lists are given the new ones each time
    // and not just once.
    connect(connection, &ChatConnection::sharedObjectsChanged, this, [this] {
        m_users->setSource(m_connection->usersSO());
        m_rooms->setSource(m_connection->roomsSO());
    });
    connect(connection, &ChatConnection::shownChatMustEmpty, this, &HomeScreen::emptyShownChat);
    connect(connection, &ChatConnection::enteringRoom, this, [this] {
        setScreenTitle(connectingTitle);
        selectTab(ChatTab);
    });
    // Like the connections around it, this has to be done before open(): a status or server call
    // arriving earlier would find no receiver.
    wirePrivateCalls();

    connect(player, &BroadcastPlayer::cameraViewsCheckDue, this,
            [this] { cameraViewsCheck(Advertising::preloadAfterBroadcast); });
    m_main->advertising().hideBanner();
    // The header starts empty until the server names the room.
    m_connection->open();
    setScreenTitle(m_roomNameTitle);
    buildChat();
}

// Calls of concerns that are not in the app yet have no handler here; the
// table still checks and accepts them.
void HomeScreen::registerServerCalls() {
    // The handlers index their arguments and dereference the colour without a test of their own;
    // they rely on the table's check of the call. A new handler must not read more arguments than
    // that check covers.
    ServerCalls& calls = *m_calls;
    calls.on(toClient::setRoomNameAndID,
             [this](const Args& a) { setRoomNameAndID(a[0].toString()); });
    calls.on(toClient::currentRoomUsers, [this](const Args& a) { setRoomUsers(a[0].toNumber()); });
    calls.on(toClient::onChatMSG, [this](const Args& a) {
        m_chat->onChatMSG(a[0].toString(), a[1].toString(), *ServerCalls::colour(a[2]),
                          a[3].toString(), a[4].toString());
    });
    calls.on(toClient::serverMSG, [this](const Args& a) { m_chat->serverMSG(a[0].toString()); });
    calls.on(toClient::receiveAdminMessage,
             [this](const Args& a) { m_chat->receiveAdminMessage(a[0].toString()); });
    calls.on(toClient::ignoredMe, [this](const Args& a) { m_chat->ignoredMe(a[0].toString()); });
    calls.on(toClient::likeMe, [this](const Args& a) { m_moderation->likeMe(a[0].toString()); });
    calls.on(toClient::flagMe, [this](const Args& a) { m_moderation->flaggedMe(a[0].toString()); });
    calls.on(toClient::onPVChatMSG, [this](const Args& a) {
        m_pm->onPVChatMSG(a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString());
    });
    calls.on(toClient::roomDeleted, [this](const Args&) { m_connection->roomDeleted(); });
    PrivateCalls* privateCalls = m_privateCalls.get();
    calls.on(toClient::rec2PV, [privateCalls](const Args& a) {
        privateCalls->rec2PV(a[0].toString(), a[1].toString(), a[2].toString());
    });
    calls.on(toClient::callAccepted,
             [privateCalls](const Args& a) { privateCalls->callAccepted(a[0].toString()); });
    calls.on(toClient::rejectedPV,
             [privateCalls](const Args& a) { privateCalls->rejectedCall(a[0].toString()); });
    calls.on(toClient::serverMsg9,
             [privateCalls](const Args& a) { privateCalls->serverMsg9(a[0].toString()); });
}

void HomeScreen::wirePrivateCalls() {
    PrivateCalls* privateCalls = m_privateCalls.get();
    connect(privateCalls, &PrivateCalls::bannerWanted, this, [this](bool shown) {
        if (shown) {
            m_main->advertising().userPopupOpened();
        } else {
            m_main->advertising().hideBanner();
        }
    });
    connect(privateCalls, &PrivateCalls::cameraViewsCheckWanted, this,
            [this] { cameraViewsCheck(Advertising::preloadAfterUserPopup); });
    connect(this, &HomeScreen::userPopupAsked, privateCalls, &PrivateCalls::openPrivatePopup);
    // tabHandler and leaveFor emit this instead of leaving while a call is on, so what happens to
    // the call is left to PrivateCalls.
    connect(this, &HomeScreen::exitPrivateRoomAsked, privateCalls, &PrivateCalls::endPrivateAlert);
    connect(privateCalls, &PrivateCalls::privateMessageRequested, this,
            [this](const QString& name) {
                // PrivateCalls hears of it only if a panel really opened; on any other result it
                // is told nothing.
                if (m_pm->openPanelFor(name) == PrivateMessages::Opening::Opened) {
                    m_privateCalls->privateMessageOpened();
                }
            });
    connect(privateCalls, &PrivateCalls::chatTabWanted, this, [this] { selectTab(ChatTab); });
    connect(privateCalls, &PrivateCalls::screenTitleWanted, this, &HomeScreen::setScreenTitle);
    connect(privateCalls, &PrivateCalls::shownChatMustEmpty, this, &HomeScreen::emptyShownChat);
    connect(privateCalls, &PrivateCalls::privateMessagesMustClose, this,
            &HomeScreen::privateMessagesMustClose);
    connect(privateCalls, &PrivateCalls::broadcastMustStop, m_camera.get(),
            &CameraBroadcast::stopIfSending);
    connect(privateCalls, &PrivateCalls::playerMustClose, m_player.get(),
            &BroadcastPlayer::closeIfOpen);
}

void HomeScreen::emptyShownChat() {
    if (m_tab == ChatTab) {
        m_chat->clearShownList();
    }
}

// Private messages, reports, ignoring and likes reach the chat, the player
// and the broadcast only through here.
void HomeScreen::wireModeration() {
    PrivateMessages* pm = m_pm.get();
    Moderation* moderation = m_moderation.get();
    connect(pm, &PrivateMessages::chatTabWanted, this, [this] { selectTab(ChatTab); });
    // The screen's own signal gathers the requests of ChatConnection and PrivateCalls, both of
    // which are forwarded to it, so the panel has one place to listen to.
    connect(this, &HomeScreen::privateMessagesMustClose, pm, &PrivateMessages::removePanel);
    connect(m_chat.get(), &RoomChat::ignoreRequested, moderation, &Moderation::showIgnorePopUp);
    connect(moderation, &Moderation::ignoreConfirmed, m_chat.get(), &RoomChat::ignoreConfirmed);
    connect(moderation, &Moderation::privateMessageAsked, this, [this](const QString& name) {
        // The author pop-up stays only when a login has to come first; every other result closes
        // it.
        if (m_pm->openPanelFor(name) != PrivateMessages::Opening::LoginFirst) {
            m_moderation->closeAuthorPopUp();
        }
    });
    connect(moderation, &Moderation::playerMustClose, m_player.get(),
            &BroadcastPlayer::closeIfOpen);
    connect(moderation, &Moderation::broadcastMustStop, m_camera.get(),
            &CameraBroadcast::stopIfSending);
}

void HomeScreen::setRoomNameAndID(const QString& roomName) {
    // The bare name is kept apart from the shown title, because setRoomUsers builds a new title
    // from it with each count.
    m_roomNameTitle = roomName;
    // The room's name alone marks the start of a call. From here on the rooms tab and leaveFor
    // hold the user back, until activeCall is cleared again, as ChatConnection does when the
    // connection closes.
    if (roomName == QLatin1String(wire::privateRoomName)) {
        m_main->activeCall = true;
    }
    setRoomName(roomName);
    setScreenTitle(roomName);
}

// Shows the name without a count and in the normal colour until the next user count arrives.
void HomeScreen::setRoomName(const QString& roomName) {
    m_roomTitle = roomName;
    m_roomTitleColor = titleColor;
    emit titleChanged();
}

void HomeScreen::setRoomUsers(double usersNumber) {
    if (!std::isfinite(usersNumber)) {
        qCWarning(lcHomeScreen) << "room user count is not a number; ignored";
        return;
    }
    // Read like the rooms list's counts: whole, not negative, and bounded,
    // so that a hostile number cannot overflow the conversion.
    const qint64 count = RecordFields::count(usersNumber);
    // Built from the bare name: a room "Lobby" with 12 users reads "Lobby (12)", and the next
    // count replaces the 12 instead of being added behind it.
    m_roomTitle = QStringLiteral("%1 (%2)").arg(m_roomNameTitle).arg(count);
    // The limit itself already counts as busy.
    m_roomTitleColor = count >= busyRoomUsers ? busyTitleColor : titleColor;
    emit titleChanged();
}

void HomeScreen::tabHandler(int tab) {
    // Choosing the current tab again does nothing, and a number outside the range is dropped, so
    // the cast to Tab below is valid.
    if (!m_initialized || tab == m_tab || tab < ChatTab || tab > SettingsTab) {
        return;
    }
    // Set before the switch, because a branch may itself select another tab, as the rooms tab does
    // during a call.
    m_tab = tab;
    emit currentTabChanged();
    // Every change first takes the old view down: chat area, chat and list timers. The branch then
    // builds only what its tab needs, and buildChat brings the chat back.
    setChatArea(false);
    m_chat->leaveChat();
    stopListTimers();

    switch (Tab(tab)) {
    case ChatTab:
        buildChat();
        break;
    case UsersTab:
        m_player->closeIfOpen();
        // Read now, so a preference changed since the last visit shows.
        m_users->createUsers(m_main->services().profiles->profile().showFlags.value_or(false));
        setContent(UsersContent);
        break;
    case RoomsTab:
        // Choosing another room would mean leaving the call, so the user is put back on the chat
        // and asked first. The player stays open and the rooms list is not built.
        if (m_main->activeCall) {
            selectTab(ChatTab);
            emit exitPrivateRoomAsked();
            break;
        }
        m_player->closeIfOpen();
        m_rooms->createRooms();
        setContent(RoomsContent);
        break;
    case CameraTab:
        // The chat stays in sight under the warning and the permission prompt.
        buildChat();
        // Comes after buildChat because it may ask for the chat tab right away, for instance when
        // the user is flagged.
        m_camera->cameraTab();
        break;
    case SettingsTab:
        leaveFor(QString::fromLatin1(navigation::goSettings));
        break;
    }
}

void HomeScreen::openMap() {
    leaveFor(QString::fromLatin1(navigation::goMap));
}

void HomeScreen::openTopUsers() {
    leaveFor(QString::fromLatin1(navigation::goLikes));
}

void HomeScreen::onRoomClick(int row) {
    // A tap that changed rooms left the tab; the list it came from no
    // longer counts, so a second tap on the going view changes nothing.
    if (m_tab != RoomsTab) {
        return;
    }
    // RoomsList judges the tap with the current room's name at hand; of its three answers only
    // ChangeRoom touches the connection.
    const RoomClick click = m_rooms->onRoomClick(row, m_roomNameTitle);
    switch (click.action) {
    case RoomClick::Action::Ignore:
        break;
    case RoomClick::Action::ShowChat:
        selectTab(ChatTab);
        break;
    case RoomClick::Action::ChangeRoom:
        enterRoom(click.roomID);
        break;
    }
}

void HomeScreen::onUserClick(int row) {
    // A tap that opened the player left the tab; the going list takes no
    // second tap, which would open another player over the first.
    const auto& rows = m_users->model()->rows();
    if (!m_initialized || m_tab != UsersTab || row < 0 || row >= rows.size()) {
        return;
    }
    // A copy and not a reference: the row is still needed after the player has handled the tap,
    // which may change the tab and the list behind it.
    const UserRow user = rows[row];
    if (m_player->onUserClick(user) == BroadcastPlayer::Tap::UserPopup) {
        qCInfo(lcHomeScreen).noquote() << "user pop-up asked for" << user.label;
        emit userPopupAsked(user);
    }
}

// The order matters. changingRoom is set first so that a close from now on is no drop, and the
// broadcast stops while the connection can still carry its updateStatus. roomID is stored before
// the new connection is asked for, and the chat tab comes last.
void HomeScreen::enterRoom(const QString& roomId) {
    if (!m_initialized) {
        return;
    }
    m_main->changingRoom = true;
    m_main->emptyMessagesCache();
    m_camera->stopIfSending();
    // Raised before roomChangeCheck, so that the check already counts this move.
    ++m_roomChangeTimes;
    m_rooms->stop();
    roomChangeCheck();
    m_main->roomID = roomId;
    m_connection->changeRoom(m_main->rtmpURL + roomId);
    setScreenTitle(connectingTitle);
    selectTab(ChatTab);
}

void HomeScreen::cameraViewsCheck(int preloadFrom) {
    if (m_initialized && m_main->advertising().homeInterstitial(m_player->currentCamviews(),
                                                                preloadFrom, m_main->camViews)) {
        resetAdvertCounts();
    }
}

void HomeScreen::roomChangeCheck() {
    // Needs no m_initialized test, unlike cameraViewsCheck: enterRoom, which calls it, has already
    // made one.
    if (m_main->advertising().homeInterstitial(
            m_roomChangeTimes, Advertising::preloadAfterRoomChanges, m_main->roomChangeN)) {
        resetAdvertCounts();
    }
}

// Both counts start over together, whichever of the two checks succeeded, so one cannot trigger
// straight after the other on views or moves made before.
void HomeScreen::resetAdvertCounts() {
    m_player->resetCamviews();
    m_roomChangeTimes = 0;
}

// The top users button, the map button and the settings tab leave alike;
// the room, the cached messages and the lists of the run stay for the
// screen that comes back.
void HomeScreen::leaveFor(const QString& event) {
    if (!m_initialized) {
        return;
    }
    if (m_main->activeCall) {
        // A tap on the settings tab has already moved m_tab and taken the chat down, so the chat
        // tab is restored. The map and top users buttons changed no tab, and the user stays where
        // they were.
        if (m_tab == SettingsTab) {
            selectTab(ChatTab);
        }
        emit exitPrivateRoomAsked();
        return;
    }
    m_player->closeIfOpen();
    // Has to come before leave(): once the connection is closed, the end of the broadcast can no
    // longer be reported.
    m_camera->stopIfSending();
    stopListTimers();
    m_connection->leave();
    // Last, so that everything of this screen is stopped before the next one is asked for.
    dispatch(event);
}

// Serves the chat tab, the camera tab and a camera that could not start. It can run while the chat
// is already in view; the setters then emit nothing.
void HomeScreen::buildChat() {
    setContent(ChatContent);
    m_chat->createChat();
    // The background comes with the first chat and then stays on through tab changes.
    if (!m_backgroundShown) {
        m_backgroundShown = true;
        emit backgroundShownChanged();
    }
    setChatArea(true);
}

void HomeScreen::stopListTimers() {
    m_users->stop();
    m_rooms->stop();
}

// Shown while a refresh of either list finds nothing; it stays across tab
// changes until one finds rows.
void HomeScreen::listRefreshed(int rowsBuilt) {
    // Both lists report here, so the latest refresh decides: 0 rows from one sets the flag, and 1
    // row from either clears it.
    const bool busy = rowsBuilt == 0;
    if (busy == m_listsBusy) {
        return;
    }
    m_listsBusy = busy;
    emit listsBusyChanged();
}

void HomeScreen::setChatArea(bool shown) {
    if (m_chatArea == shown) {
        return;
    }
    m_chatArea = shown;
    emit chatAreaChanged();
}

void HomeScreen::setScreenTitle(const QString& title) {
    if (m_screenTitle == title) {
        return;
    }
    m_screenTitle = title;
    // The same signal covers the screen title and the room title with its colour, so a receiver
    // has to read them all again.
    emit titleChanged();
}

void HomeScreen::setContent(Content content) {
    // The chat and camera tabs share ChatContent, so moving between them emits no contentChanged,
    // although the chat area is hidden and shown again on the way.
    if (m_content == content) {
        return;
    }
    m_content = content;
    emit contentChanged();
}
