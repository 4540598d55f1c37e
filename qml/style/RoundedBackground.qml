import QtQuick
import Brizzolan

// The rounded box of the app's look in any colour and size (RoundedBox:
// the tinted picture stretched on its grid, whose 25-unit borders keep
// the corners whole). The picture is opaque; a colour's own alpha fades
// the whole box.
RoundedBox {
    color: Style.roundedDefault
    opacity: color.a
}
