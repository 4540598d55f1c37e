pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The rooms tab: the open rooms; a tap asks the screen what it means.
ListView {
    id: rooms

    required property HomeScreen screen

    objectName: "roomsList"
    clip: true
    currentIndex: -1
    model: screen.roomsList.model
    boundsBehavior: Flickable.StopAtBounds
    // A press shows on a row only once it is not the start of a scroll.
    pressDelay: 120

    delegate: ItemDelegate {
        id: row

        required property int index
        required property string label
        // The icon role by its model name: a button's own icon is final.
        required property var model
        required property real iconOpacity
        required property color labelColor
        readonly property int iconSize: 36

        width: ListView.view.width
        height: 42
        highlighted: ListView.isCurrentItem
        Accessible.name: label
        background: Rectangle {
            color: row.down ? Style.rowPressed : row.highlighted ? Style.rowSelected : Style.rowBackground
        }
        onClicked: {
            rooms.currentIndex = index
            rooms.screen.onRoomClick(index)
        }

        contentItem: Row {
            spacing: 8
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: row.iconSize
                height: row.iconSize
                source: EmbeddedAssets[row.model.icon] ?? ""
                opacity: row.iconOpacity
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                // Not from x: a mirrored row places it by its width.
                width: row.availableWidth - row.iconSize - parent.spacing
                text: row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
                font.pixelSize: 20
                color: row.labelColor
            }
        }
    }
}
