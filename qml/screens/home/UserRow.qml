import QtQuick
import QtQuick.Controls
import Brizzolan

// One row of the users list: live icon, gender icon, name, like count and
// flag, as the model gives them. Names are plain text.
ItemDelegate {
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
    // Whether flags are shown at all; a flag that does not load keeps its
    // place, so the like count stays where it is.
    required property bool flagPlace
    required property TextureCache textureCache

    height: 40
    Accessible.name: label
    background: Rectangle {
        color: row.down ? "#DDDDDD" : row.highlighted ? "#EEEEEE" : "white"
    }

    contentItem: Row {
        spacing: 6
        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.liveIconVisible
            width: 28
            height: 28
            source: EmbeddedAssets.livecamTexture
            opacity: 0.9
            Accessible.ignored: true
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: EmbeddedAssets[row.genderIcon] ?? ""
            opacity: row.genderIconOpacity
            Accessible.ignored: true
        }
        Label {
            objectName: "userName"
            anchors.verticalCenter: parent.verticalCenter
            width: row.availableWidth - x - badge.width - flagBox.width - 12
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 20
            color: row.nameColor
        }
        Label {
            id: badge
            objectName: "likesBadge"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.likesVisible
            width: visible ? implicitWidth : 0
            text: String(row.likes)
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 14
            color: "#018337"
        }
        Item {
            id: flagBox
            objectName: "flagPlace"
            anchors.verticalCenter: parent.verticalCenter
            width: row.flagPlace ? 34 : 0
            height: 34
            CachedImage {
                anchors.fill: parent
                visible: ready
                cache: row.textureCache
                source: row.flagSource
                fillMode: CachedImage.PreserveAspectFit
                opacity: 0.7
                Accessible.ignored: true
            }
        }
    }
}
