import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brizzolan

// The circular busy indicator in the colour a screen asks for.
BusyIndicator {
    id: spinner

    property color color: Style.startupSpinner

    Material.accent: color
    palette.dark: color
    Accessible.name: "Loading"
}
