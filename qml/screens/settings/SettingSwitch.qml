import QtQuick
import QtQuick.Controls
import Brizzolan

// A preference of the settings screen: the label after a switch drawn the
// same on every renderer (the style's knob needs shader effects).
Switch {
    id: control

    width: parent ? parent.width : implicitWidth
    font.pixelSize: 16

    indicator: Rectangle {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 44
        implicitHeight: 24
        radius: 12
        color: control.checked ? Style.switchTrackOn : Style.switchTrackOff

        Rectangle {
            // On towards the end of the reading direction.
            x: control.checked !== control.mirrored ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: control.checked ? Style.switchKnobOn : Style.switchKnobOff
            border.color: Style.switchKnobBorder
            border.width: control.checked ? 0 : 1
        }
    }

    contentItem: Text {
        leftPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        rightPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        verticalAlignment: Text.AlignVCenter
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Style.panelText
        wrapMode: Text.WordWrap
    }
}
