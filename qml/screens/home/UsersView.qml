pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// The users tab: the search field over the list of the room's users. The
// rows' looks come from the model; names are plain text.
Item {
    id: usersView

    required property HomeScreen screen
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
            color: "#F8FBFC"
        }
        Image {
            id: searchIcon
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            source: EmbeddedAssets.browseIconTexture
            opacity: 0.5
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
            color: "#444444"
            placeholderText: "Search Users"
            placeholderTextColor: "#B6B6B6"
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

        delegate: ItemDelegate {
            id: row

            required property int index
            required property string label
            required property bool liveIconVisible
            required property string genderIcon
            required property real genderIconOpacity
            required property color nameColor
            required property bool likesVisible
            required property var likes
            required property string flagSource

            width: ListView.view.width
            height: 40
            highlighted: ListView.isCurrentItem
            Accessible.name: label
            background: Rectangle {
                color: row.down ? "#DDDDDD" : row.highlighted ? "#EEEEEE" : "white"
            }
            onClicked: {
                users.currentIndex = index
                usersView.screen.onUserClick(index)
            }

            contentItem: RowLayout {
                spacing: 6
                Image {
                    visible: row.liveIconVisible
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    source: EmbeddedAssets.livecamTexture
                    opacity: 0.9
                }
                Image {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    source: EmbeddedAssets[row.genderIcon] ?? ""
                    opacity: row.genderIconOpacity
                }
                Label {
                    Layout.fillWidth: true
                    text: row.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: true
                    font.pixelSize: 20
                    color: row.nameColor
                }
                Label {
                    visible: row.likesVisible
                    text: String(row.likes)
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 14
                    color: "#018337"
                }
                CachedImage {
                    visible: ready
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 34
                    cache: Main.textureCache
                    source: row.flagSource
                    fillMode: CachedImage.PreserveAspectFit
                    opacity: 0.7
                    Accessible.ignored: true
                }
            }
        }
    }
}
