import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
    required property bool flagShown
    required property TextureCache textureCache

    height: 40
    Accessible.name: label
    background: Rectangle {
        color: row.down ? Style.rowPressed : row.highlighted ? Style.rowSelected : Style.rowBackground
    }

    contentItem: RowLayout {
        spacing: 6
        Image {
            visible: row.liveIconVisible
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            source: EmbeddedAssets.livecamTexture
            opacity: 0.9
            Accessible.ignored: true
        }
        Image {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            source: EmbeddedAssets[row.genderIcon] ?? ""
            opacity: row.genderIconOpacity
            Accessible.ignored: true
        }
        Label {
            objectName: "userName"
            Layout.fillWidth: true
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 20
            color: row.nameColor
        }
        Label {
            objectName: "likesBadge"
            visible: row.likesVisible
            text: String(row.likes)
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 14
            color: Style.likesText
        }
        Item {
            objectName: "flagPlace"
            visible: row.flagShown
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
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
