import QtQuick
import Brizzolan

// A pop-up button with an icon before its text.
SkinButton {
    id: button

    property url iconSource

    contentItem: Row {
        spacing: 8

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: button.iconSource
            sourceSize.width: 48
            sourceSize.height: 48
            fillMode: Image.PreserveAspectFit
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: button.textColor
            Accessible.ignored: true
        }
    }
}
