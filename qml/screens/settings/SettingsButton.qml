import QtQuick
import QtQuick.Layouts
import Brizzolan

// A full-width button of the settings screen: an icon, then the label; an
// optional colour dot at the right end.
SkinButton {
    id: button

    property url iconSource
    property color swatch: "transparent"

    width: parent ? parent.width : implicitWidth
    skinColor: Style.settingsSkin
    pressedColor: Style.settingsPressed
    textColor: Style.panelText
    font.bold: false
    font.pixelSize: 16
    padding: 8

    contentItem: RowLayout {
        spacing: 8

        Image {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            sourceSize.width: 56
            sourceSize.height: 56
            source: button.iconSource
            fillMode: Image.PreserveAspectFit
        }
        Text {
            Layout.fillWidth: true
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: button.textColor
            elide: Text.ElideRight
        }
        Rectangle {
            visible: button.swatch.a > 0
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            radius: 11
            color: button.swatch
            border.color: Style.swatchBorder
        }
    }
}
