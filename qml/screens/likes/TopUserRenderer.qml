import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// One row of the top users list: gender icon, name in the gender's colour,
// and the like count with a heart at the right end. Names are plain text.
ItemDelegate {
    id: row

    required property int index
    required property string label
    required property string likes
    required property string genderIcon
    required property color nameColor

    height: 45
    Accessible.name: label
    background: Rectangle {
        color: row.down ? Style.topUserPressed : row.highlighted ? Style.rowSelected : Style.rowBackground
    }

    contentItem: RowLayout {
        spacing: 8
        Image {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            source: EmbeddedAssets[row.genderIcon] ?? ""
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
            objectName: "likeCount"
            text: row.likes
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 18
            color: Style.likesText
        }
        Image {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            source: EmbeddedAssets.heartIconTexture
            Accessible.ignored: true
        }
    }
}
