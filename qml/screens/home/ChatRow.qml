import QtQuick
import Brizzolan

// One line of the room chat. Authors' lines carry the red ignore cross at
// the left; the notices of the app and the server start at the edge. The
// list reuses rows as lines come and go, so a row holds only what differs
// from line to line: taps, keys and the focus ring are the list's
// (RoomChatView), and a row learns its index only when its cross is used.
Item {
    id: row

    required property string label
    required property string plainText
    required property string fromWho
    required property bool showsIgnore
    // Lines of one colour and font are drawn as their plain text in it,
    // quicker to lay out than the label; undefined where the label is drawn.
    required property var plainColor
    required property bool plainItalic
    property real textSize: 18

    signal ignoreClicked()

    // Whether a point of this row falls on its cross.
    function crossContains(x: real, y: real): bool {
        return showsIgnore && ignoreButton.contains(row.mapToItem(ignoreButton, x, y))
    }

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
        Accessible.role: Accessible.Button
        Accessible.name: "Ignore " + row.fromWho
        Accessible.onPressAction: row.ignoreClicked()
        activeFocusOnTab: true
    }

    Text {
        id: line
        objectName: "chatLine"
        anchors.left: parent.left
        anchors.leftMargin: row.showsIgnore ? Style.chatLineIndent : 0
        width: Math.min(Style.chatLineWidth, row.width - anchors.leftMargin)
        readonly property bool plain: row.plainColor !== undefined
        text: plain ? row.plainText : row.label
        textFormat: plain ? Text.PlainText : Text.StyledText
        wrapMode: Text.Wrap
        font.pixelSize: row.textSize
        font.bold: plain
        font.italic: row.plainItalic
        color: plain ? row.plainColor : Style.chatText
        // Read without the marks of the label.
        Accessible.role: Accessible.StaticText
        Accessible.name: row.plainText
    }
}
