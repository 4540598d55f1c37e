import QtQuick
import QtQuick.Controls
import Brizzolan

// A pop-up button: bold white text on a rounded skin, darker when pressed.
Button {
    id: button

    property color skinColor: Style.roundedDefault
    property color pressedColor: Qt.darker(skinColor, 1.2)
    property color textColor: Style.skinText

    font.bold: true
    // The caller's text as written, whatever the style's habit.
    font.capitalization: Font.MixedCase
    Accessible.name: text
    // The skin fills the whole button; styles may inset their own backgrounds.
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    padding: 12

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: RoundedBackground {
        implicitWidth: 120
        implicitHeight: Style.controlHeight
        color: button.down ? button.pressedColor : button.skinColor
        opacity: button.enabled ? 1 : 0.5
    }
}
