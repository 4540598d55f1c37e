import QtQuick
import QtQuick.Controls

// The white cover over everything until the configuration has arrived.
Rectangle {
    id: cover

    property bool busy: false

    color: "#FFFFFF"
    Accessible.role: Accessible.Pane
    Accessible.name: "Starting"

    BusyIndicator {
        anchors.centerIn: parent
        running: cover.busy
        visible: cover.busy
        palette.dark: "#86BCE0"
        Accessible.name: "Loading"
    }

    // Nothing under the cover may be touched while it is up.
    MouseArea {
        anchors.fill: parent
    }
}
