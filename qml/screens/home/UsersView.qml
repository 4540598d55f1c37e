pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The users tab: the search field over the list of the room's users. The
// rows' looks come from the model; names are plain text.
Item {
    id: usersView

    required property HomeScreen screen
    required property TextureCache textureCache
    readonly property UsersList list: screen.usersList

    objectName: "usersView"

    Item {
        id: search
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4
        height: 40

        RoundedBackground {
            anchors.fill: parent
            color: Style.inputBackground
        }
        Image {
            id: searchIcon
            objectName: "searchIcon"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            sourceSize.width: 44
            sourceSize.height: 44
            source: EmbeddedAssets.searchIconTexture
            Accessible.ignored: true
        }
        TextField {
            id: searchField
            objectName: "searchField"
            anchors.left: searchIcon.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 6
            background: null
            font.pixelSize: 20
            color: Style.searchText
            placeholderText: "Search Users"
            placeholderTextColor: Style.inputPrompt
            text: usersView.list.searchText
            onTextEdited: usersView.list.searchText = text
            Accessible.name: "Search Users"
        }
        // The prompt is smaller than the typed text.
        Binding {
            target: searchField
            property: "font.pixelSize"
            value: 16
            when: searchField.text.length === 0
        }
    }

    ListView {
        id: users
        objectName: "usersList"
        anchors.top: search.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        currentIndex: -1
        model: usersView.list.model
        boundsBehavior: Flickable.StopAtBounds
        // A press shows on a row only once it is not the start of a scroll.
        pressDelay: 120

        delegate: UserRow {
            width: ListView.view.width
            highlighted: ListView.isCurrentItem
            textureCache: usersView.textureCache
            onClicked: {
                users.currentIndex = index
                usersView.screen.onUserClick(index)
            }
        }
    }
}
