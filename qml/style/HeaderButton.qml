import QtQuick
import QtQuick.Controls

// A header's icon button: a 34-unit icon on a 36-unit button, no skin.
AbstractButton {
    id: button

    property url iconSource
    // An arrow that points along the reading direction turns with it.
    property bool mirrorsIcon: false

    implicitWidth: 36
    implicitHeight: 36
    padding: 1
    Accessible.role: Accessible.Button
    contentItem: Image {
        source: button.iconSource
        width: 34
        height: 34
        sourceSize.width: 68
        sourceSize.height: 68
        fillMode: Image.PreserveAspectFit
        mirror: button.mirrorsIcon && button.mirrored
        opacity: 0.8
    }
}
