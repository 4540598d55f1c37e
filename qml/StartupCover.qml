import QtQuick
import QtQuick.Controls
import Brizzolan

// The white cover over everything until the configuration has arrived.
Rectangle {
    id: cover

    property bool busy: false

    color: Style.screenBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Starting"

    Spinner {
        anchors.centerIn: parent
        running: cover.busy
        visible: cover.busy
        color: Style.startupSpinner
    }

    // Nothing under the cover may be touched while it is up.
    MouseArea {
        anchors.fill: parent
    }
}
