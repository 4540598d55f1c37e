#pragma once

#include "AmfValue.h"
#include "BroadcastPlayer.h"
#include "CameraBroadcast.h"
#include "Main.h"
#include "Moderation.h"
#include "PrivateCalls.h"
#include "PrivateMessages.h"
#include "RoomChat.h"
#include "RoomsList.h"
#include "ScreenController.h"
#include "UsersList.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class CameraPublisher;
class ChatConnection;
class ServerCalls;

// The home screen's frame: the header with the room title, the five tabs
// and the ways out. Each concern (connection, lists, chat, ...) is its own
// object; the frame creates them, routes the server's calls and the tab
// changes to them, and keeps nothing else. The view creates one for every
// showing.
class HomeScreen : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString roomTitle READ roomTitle NOTIFY titleChanged)
    Q_PROPERTY(QColor roomTitleColor READ roomTitleColor NOTIFY titleChanged)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY titleChanged)
    Q_PROPERTY(QString roomNameTitle READ roomNameTitle NOTIFY titleChanged)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
    // What the content area shows.
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool chatArea READ chatArea NOTIFY chatAreaChanged)
    Q_PROPERTY(bool backgroundShown READ backgroundShown NOTIFY backgroundShownChanged)
    Q_PROPERTY(bool coverShown READ coverShown NOTIFY coverShownChanged)
    Q_PROPERTY(RoomChat* roomChat READ roomChat NOTIFY roomChatChanged)
    Q_PROPERTY(BroadcastPlayer* player READ player NOTIFY roomChatChanged)
    Q_PROPERTY(CameraBroadcast* camera READ camera NOTIFY roomChatChanged)
    Q_PROPERTY(PrivateMessages* privateMessages READ privateMessages NOTIFY roomChatChanged)
    Q_PROPERTY(Moderation* moderation READ moderation NOTIFY roomChatChanged)
    Q_PROPERTY(PrivateCalls* privateCalls READ privateCalls NOTIFY roomChatChanged)
    Q_PROPERTY(UsersList* usersList READ usersList CONSTANT)
    Q_PROPERTY(RoomsList* roomsList READ roomsList CONSTANT)
    // One busy indicator for both lists, over the whole screen.
    Q_PROPERTY(bool listsBusy READ listsBusy NOTIFY listsBusyChanged)

public:
    enum Tab { ChatTab, UsersTab, RoomsTab, CameraTab, SettingsTab };
    Q_ENUM(Tab)
    // The settings tab shows nothing in the content area; the camera tab
    // keeps the chat under its warning and prompt.
    enum Content { NoContent, ChatContent, UsersContent, RoomsContent };
    Q_ENUM(Content)

    static constexpr int busyRoomUsers = 300;
    static constexpr QRgb titleColor = 0x333333;
    static constexpr QRgb busyTitleColor = 0x0022FF;

    explicit HomeScreen(QObject* parent = nullptr);
    ~HomeScreen() override;

    void initialize() override;
    // The tab bar's change handler; selecting from code goes the same way.
    Q_INVOKABLE void tabHandler(int tab);
    void selectTab(Tab tab) { tabHandler(tab); }
    // The header's buttons.
    Q_INVOKABLE void openMap();
    Q_INVOKABLE void openTopUsers();
    // The rows of the lists; -1 when the change left no row selected.
    Q_INVOKABLE void onRoomClick(int row);
    Q_INVOKABLE void onUserClick(int row);
    // The room change of a tap on another room of the rooms list.
    void enterRoom(const QString& roomId);

    void setRoomName(const QString& roomName);
    void setRoomUsers(double usersNumber);

    QString roomTitle() const { return m_roomTitle; }
    QColor roomTitleColor() const { return QColor(m_roomTitleColor); }
    QString screenTitle() const { return m_screenTitle; }
    QString roomNameTitle() const { return m_roomNameTitle; }
    int currentTab() const { return m_tab; }
    Content content() const { return m_content; }
    bool chatArea() const { return m_chatArea; }
    bool backgroundShown() const { return m_backgroundShown; }
    bool coverShown() const;
    bool listsBusy() const { return m_listsBusy; }
    // Room changes since this screen was made or the advertising rule last
    // reset the count.
    int roomChangeTimes() const { return m_roomChangeTimes; }
    void resetRoomChangeTimes() { m_roomChangeTimes = 0; }
    // The interstitial rule of camera views, preloading from preloadFrom
    // views (Advertising says which): at a closed broadcast and at the
    // user pop-up's close button.
    void cameraViewsCheck(int preloadFrom);

    ChatConnection* chatConnection() const { return m_connection.get(); }
    ServerCalls* serverCalls() const { return m_calls.get(); }
    RoomChat* roomChat() const { return m_chat.get(); }
    BroadcastPlayer* player() const { return m_player.get(); }
    CameraBroadcast* camera() const { return m_camera.get(); }
    PrivateMessages* privateMessages() const { return m_pm.get(); }
    Moderation* moderation() const { return m_moderation.get(); }
    PrivateCalls* privateCalls() const { return m_privateCalls.get(); }
    UsersList* usersList() const { return m_users.get(); }
    RoomsList* roomsList() const { return m_rooms.get(); }

signals:
    void titleChanged();
    void currentTabChanged();
    void contentChanged();
    void chatAreaChanged();
    void backgroundShownChanged();
    void coverShownChanged();
    // Raised for the concerns that come with private messages and calls;
    // the frame only says when.
    void exitPrivateRoomAsked();
    void privateMessagesMustClose();
    // A tap on a user whose camera is not opened directly: the user pop-up
    // of private calls.
    void userPopupAsked(const UserRow& user);
    void listsBusyChanged();
    void roomChatChanged();

private:
    void registerServerCalls();
    void wireModeration();
    void setRoomNameAndID(const QString& roomName);
    void leaveFor(const QString& event);
    void buildChat();
    void wirePrivateCalls();
    void emptyShownChat();
    void stopListTimers();
    void setChatArea(bool shown);
    void setScreenTitle(const QString& title);
    void setContent(Content content);
    void listRefreshed(int rowsBuilt);
    void roomChangeCheck();
    // An interstitial was shown: both counts start again.
    void resetAdvertCounts();

    std::unique_ptr<ServerCalls> m_calls;
    std::unique_ptr<ChatConnection> m_connection;
    std::unique_ptr<Moderation> m_moderation;
    std::unique_ptr<RoomChat> m_chat;
    std::unique_ptr<PrivateMessages> m_pm;
    std::unique_ptr<BroadcastPlayer> m_player;
    std::unique_ptr<CameraPublisher> m_publisher;
    std::unique_ptr<CameraBroadcast> m_camera;
    std::unique_ptr<PrivateCalls> m_privateCalls;
    std::unique_ptr<UsersList> m_users;
    std::unique_ptr<RoomsList> m_rooms;
    bool m_listsBusy = false;
    int m_roomChangeTimes = 0;
    QString m_roomNameTitle;
    QString m_roomTitle;
    QRgb m_roomTitleColor = titleColor;
    QString m_screenTitle;
    int m_tab = ChatTab;
    Content m_content = NoContent;
    bool m_chatArea = false;
    bool m_backgroundShown = false;
    bool m_initialized = false;
};
