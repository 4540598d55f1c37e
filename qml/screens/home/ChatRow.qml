import QtQuick
import QtQuick.Controls
import Brizzolan

// One line of the room chat. Authors' lines carry the red ignore cross at
// the left; the notices of the app and the server start at the edge.
Item {
    id: row

    required property int index
    required property string label
    required property string fromWho
    required property var fontColor
    required property bool showsIgnore
    property real textSize: 18

    signal ignoreClicked(int index)

    implicitHeight: Math.max(line.implicitHeight, showsIgnore ? ignoreButton.height : 0)

    Image {
        id: ignoreButton
        objectName: "ignoreButton"
        anchors.left: parent.left
        visible: row.showsIgnore
        width: 25
        height: 25
        opacity: 0.6
        source: EmbeddedAssets.redxTexture
        // Held at the size shown, so that frames do not scale it again.
        sourceSize.width: 25
        sourceSize.height: 25
        fillMode: Image.PreserveAspectFit
        Accessible.role: Accessible.Button
        Accessible.name: "Ignore " + row.fromWho
        Accessible.onPressAction: row.ignoreClicked(row.index)
        activeFocusOnTab: true
        Keys.onSpacePressed: row.ignoreClicked(row.index)
        Keys.onReturnPressed: row.ignoreClicked(row.index)
        Keys.onEnterPressed: row.ignoreClicked(row.index)

        TapHandler {
            onTapped: row.ignoreClicked(row.index)
        }

        FocusFrame {}
    }

    Text {
        id: line
        objectName: "chatLine"
        anchors.left: parent.left
        anchors.leftMargin: row.showsIgnore ? 20 : 0
        width: Math.min(320, row.width - anchors.leftMargin)
        text: row.label
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        font.pixelSize: row.textSize
        lineHeight: 1
        color: row.fontColor ?? Style.chatText
    }
}
