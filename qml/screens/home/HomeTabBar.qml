pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The five tabs along the bottom edge, icons only. The controller decides
// which tab is selected; a tap only asks it.
TabBar {
    id: bar

    required property HomeScreen screen

    height: 55
    currentIndex: screen.currentTab
    onCurrentIndexChanged: screen.tabHandler(currentIndex)

    Connections {
        target: bar.screen
        // Taps break the binding above; selections made in code still show.
        function onCurrentTabChanged() { bar.setCurrentIndex(bar.screen.currentTab) }
    }

    HomeTab {
        objectName: "chatTab"
        Accessible.name: "chat"
        normalIcon: EmbeddedAssets.chatIconTexture
        selectedIcon: EmbeddedAssets.chatIconTextureS
    }
    HomeTab {
        objectName: "usersTab"
        Accessible.name: "users"
        normalIcon: EmbeddedAssets.usersIconTexture
        selectedIcon: EmbeddedAssets.usersIconSTexture
    }
    HomeTab {
        objectName: "roomsTab"
        Accessible.name: "rooms"
        normalIcon: EmbeddedAssets.roomIconTexture
        selectedIcon: EmbeddedAssets.roomIconSTexture
    }
    HomeTab {
        objectName: "cameraTab"
        Accessible.name: "camera"
        normalIcon: bar.screen.camera && bar.screen.camera.sendingCam
                    ? EmbeddedAssets.camIconSTexture : EmbeddedAssets.camIconTexture
        normalOpacity: 0.8
    }
    HomeTab {
        objectName: "settingsTab"
        Accessible.name: "settings"
        normalIcon: EmbeddedAssets.settingsIconTexture
    }

    component HomeTab: TabButton {
        id: tab

        property url normalIcon
        property url selectedIcon
        property real normalOpacity: 0.7
        readonly property bool showsSelected: checked && String(selectedIcon) !== ""

        height: bar.height
        contentItem: Item {
            Image {
                anchors.centerIn: parent
                width: 26
                height: 26
                sourceSize.width: 52
                sourceSize.height: 52
                source: tab.showsSelected ? tab.selectedIcon : tab.normalIcon
                opacity: tab.showsSelected ? 1 : tab.normalOpacity
                fillMode: Image.PreserveAspectFit
            }
        }
    }
}
