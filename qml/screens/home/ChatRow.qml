import QtQuick
import Brizzolan

// One line of the room chat. Authors' lines carry the red ignore cross at
// the left; the notices of the app and the server start at the edge. The
// list reuses rows as lines come and go, so a row is one item that lays out
// and draws its line (ChatLineText) and the cross: taps, keys and the focus
// ring are the list's (RoomChatView), and a row learns its index only when
// its cross is used.
ChatLineText {
    id: row
    objectName: "chatLine"

    required property string fromWho

    signal ignoreClicked()

    // Whether a point of this row falls on its cross.
    function crossContains(x: real, y: real): bool {
        return showsIgnore && ignoreButton.contains(row.mapToItem(ignoreButton, x, y))
    }

    lineWidth: Style.chatLineWidth
    indent: Style.chatLineIndent
    crossSize: ignoreButton.height
    labelColor: Style.chatText
    mirrored: LayoutMirroring.enabled
    // Read without the marks of the label.
    Accessible.role: Accessible.StaticText
    Accessible.name: plainText

    Image {
        id: ignoreButton
        objectName: "ignoreButton"
        anchors.left: parent.left
        // Under the text, which the row draws.
        z: -1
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
        // A hidden cross is not read either.
        Accessible.ignored: !row.showsIgnore
        activeFocusOnTab: true
    }
}
