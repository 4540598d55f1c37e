import QtQuick
import QtQuick.Controls
import Brizzolan

// An underlined text that acts as a button.
AbstractButton {
    id: link

    property color color: Style.link

    Accessible.role: Accessible.Link
    Accessible.name: text
    font.pixelSize: 15
    font.underline: true
    contentItem: Text {
        text: link.text
        textFormat: Text.PlainText
        font: link.font
        color: link.down ? Qt.darker(link.color, 1.3) : link.color
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    background: null
}
