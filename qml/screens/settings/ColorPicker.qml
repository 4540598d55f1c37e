pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The call-out of the font colour button: "Pick a color" over the palette's
// swatches in rows of ten. `shown` drives it; a tap outside dismisses it.
Popup {
    id: picker

    property bool shown: false
    property var colors: []

    signal picked(int index)
    signal dismissed()

    objectName: "colorPicker"
    padding: 12
    modal: false
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    // It comes and goes at once, so the next tap reaches the screen.
    enter: null
    exit: null
    onShownChanged: shown ? open() : close()
    onClosed: if (shown) dismissed()

    background: Rectangle {
        color: Style.colorPickerBackground
        radius: 8
        border.color: Style.colorPickerBorder
    }

    contentItem: Column {
        spacing: 10

        Label {
            text: "Pick a color"
            font.bold: true
            font.pixelSize: 16
            color: Style.panelText
        }
        Grid {
            columns: 10
            spacing: 4

            Repeater {
                model: picker.colors

                delegate: Swatch {
                    onClicked: picker.picked(index)
                }
            }
        }
    }

    component Swatch: AbstractButton {
        id: swatch

        required property color modelData
        required property int index

        objectName: "swatch" + index
        width: 30
        height: 30
        Accessible.role: Accessible.Button
        Accessible.name: "colour " + modelData

        background: Rectangle {
            color: swatch.modelData
            border.color: swatch.down ? Style.swatchPressedBorder : "transparent"
            border.width: 2
        }
    }
}
