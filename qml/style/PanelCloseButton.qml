import QtQuick
import QtQuick.Controls
import Brizzolan

// The close button at the right of a panel's header: a 24 x 24 icon on a
// 32 x 32 button without a skin.
AbstractButton {
    id: button

    property url iconSource: AssetPath.image("assets/images/cancel2.png")

    width: 32
    height: 32
    implicitWidth: 32
    implicitHeight: 32
    padding: 4
    Accessible.role: Accessible.Button
    Accessible.name: "Close"

    contentItem: Image {
        source: button.iconSource
        sourceSize.width: 24
        sourceSize.height: 24
        width: 24
        height: 24
        fillMode: Image.PreserveAspectFit
        opacity: button.down ? 0.6 : 1
    }

    background: Item {}
}
