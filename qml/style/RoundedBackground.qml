import QtQuick
import Brizzolan

// The rounded box of the app's look in any colour and size: the tinted
// picture stretched on its grid. The 25-pixel borders keep the corners
// whole; only the centre pixel's row and column (25, 25) stretch.
Item {
    id: box

    property color color: Style.roundedDefault

    function hex(component) {
        return ("0" + Math.round(component * 255).toString(16)).slice(-2)
    }

    // The picture is opaque; a colour's own alpha fades the whole box.
    opacity: color.a

    BorderImage {
        anchors.fill: parent
        source: "image://rounded/" + box.hex(box.color.r) + box.hex(box.color.g)
                + box.hex(box.color.b)
        border.left: 25
        border.top: 25
        border.right: 25
        border.bottom: 25
        horizontalTileMode: BorderImage.Stretch
        verticalTileMode: BorderImage.Stretch
        smooth: true
    }
}
