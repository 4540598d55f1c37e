import QtQuick
import QtQuick.Controls
import Brizzolan

// The home screen's view: header, content area, tab bar, the background
// picture and the room-change cover, all bound to the controller.
Page {
    id: view

    objectName: "HomeScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "HomeScreen"
    title: controller.screenTitle

    HomeScreen {
        id: controller
        main: Main
    }

    background: Rectangle {
        color: Style.screenBackground
        CachedImage {
            anchors.fill: parent
            visible: controller.backgroundShown
            cache: Main.textureCache
            source: "assets/images/chat-bg2.png"
            fillMode: CachedImage.PreserveAspectCrop
            // Mixed with the colour once, not in every frame the chat scrolls.
            matte: Style.screenBackground
            imageOpacity: 0.6
            Accessible.ignored: true
        }
    }

    header: HomeHeader {
        screen: controller
    }

    footer: HomeTabBar {
        screen: controller
    }

    // Each tab empties the area and builds its own view.
    Loader {
        id: contentArea
        objectName: "contentArea"
        anchors.fill: parent
        sourceComponent: {
            switch (controller.content) {
            case HomeScreen.ChatContent: return chatView
            case HomeScreen.UsersContent: return usersView
            case HomeScreen.RoomsContent: return roomsView
            default: return null
            }
        }
    }

    // Qt 6.4's Loader cannot make a bound component, so the tabs' views
    // reach the controller by id across their component, which this
    // version's qmllint does not follow.
    // qmllint disable unqualified
    Component {
        id: chatView
        RoomChatView {
            objectName: "chatView"
            chat: controller.roomChat
        }
    }
    Component {
        id: usersView
        UsersView {
            screen: controller
            textureCache: Main.textureCache
        }
    }
    Component {
        id: roomsView
        RoomsView { screen: controller }
    }
    Component {
        id: playerView
        PlayerView { player: controller.player }
    }
    Component {
        id: previewBox
        CameraPreviewBox { camera: controller.camera }
    }
    Component {
        id: pmPanel
        PrivateMessagePanel { messages: controller.privateMessages }
    }
    Component {
        id: authorPopup
        AuthorPopup { moderation: controller.moderation }
    }
    Component {
        id: reportConfirm
        ReportConfirm { moderation: controller.moderation }
    }
    Component {
        id: userPopup
        UserPopup { calls: controller.privateCalls }
    }
    Component {
        id: incomingCall
        IncomingCallDialog { calls: controller.privateCalls }
    }
    Component {
        id: exitPrivateRoom
        ExitPrivateRoomDialog { calls: controller.privateCalls }
    }
    // qmllint enable unqualified

    // The player and the preview draw in windows of their own, above all
    // the main window draws: a dialog would sit under them, so they step
    // aside while one is shown.
    readonly property bool dialogShown: (controller.moderation
                                         && (controller.moderation.authorShown
                                             || controller.moderation.reportShown))
                                        || (controller.privateCalls
                                            && (controller.privateCalls.popupShown
                                                || controller.privateCalls.callerShown
                                                || controller.privateCalls.exitShown))

    // Over the chat; every tab that hides the chat closes it first.
    Loader {
        objectName: "playerArea"
        visible: !view.dialogShown
        active: controller.player ? controller.player.receivingVideo : false
        anchors.left: parent.left
        anchors.top: parent.top
        z: 10
        sourceComponent: playerView
    }

    Loader {
        objectName: "previewArea"
        visible: !view.dialogShown
        active: controller.camera ? controller.camera.boxShown : false
        z: 20
        sourceComponent: previewBox
    }

    // Tells the broadcast the scale and the area the box is dragged in.
    Binding {
        target: controller.camera
        property: "displayScale"
        value: Screen.devicePixelRatio
        when: controller.camera !== null
    }
    Binding {
        target: controller.camera
        property: "areaSize"
        value: Qt.size(contentArea.width, contentArea.height)
        when: controller.camera !== null
    }

    CameraWarning {
        camera: controller.camera
    }

    // Over the content and the tabs, below the room-change cover; centred
    // at first, then where the finger leaves it.
    Loader {
        parent: view
        z: 60
        active: controller.privateMessages ? controller.privateMessages.panelShown : false
        x: (view.width - width) / 2
           + (controller.privateMessages ? controller.privateMessages.panelPosition.x : 0)
        y: controller.privateMessages ? controller.privateMessages.panelPosition.y : 0
        sourceComponent: pmPanel
    }

    Loader {
        active: controller.moderation ? controller.moderation.authorShown : false
        sourceComponent: authorPopup
    }

    Loader {
        active: controller.moderation ? controller.moderation.reportShown : false
        sourceComponent: reportConfirm
    }

    // The dialogs of private calls exist only while shown.
    Loader {
        active: controller.privateCalls ? controller.privateCalls.popupShown : false
        sourceComponent: userPopup
    }
    Loader {
        active: controller.privateCalls ? controller.privateCalls.callerShown : false
        sourceComponent: incomingCall
    }
    Loader {
        active: controller.privateCalls ? controller.privateCalls.exitShown : false
        sourceComponent: exitPrivateRoom
    }

    Spinner {
        objectName: "listsBusy"
        parent: view
        anchors.centerIn: parent
        z: 50
        color: Style.listsSpinner
        running: controller.listsBusy
        visible: running
    }

    RoomChangeCover {
        parent: view
        anchors.fill: parent
        z: 100
        visible: controller.coverShown
    }
}
