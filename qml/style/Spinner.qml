import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The circular busy indicator in the colour a screen asks for.
BusyIndicator {
    id: spinner

    property color color: "#86BCE0"

    Material.accent: color
    palette.dark: color
    Accessible.name: "Loading"
}
