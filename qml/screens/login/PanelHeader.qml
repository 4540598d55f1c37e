import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// Title of a sign-in panel with an optional close button at its right. The
// title is centred on the panel, not on the space the button leaves.
RowLayout {
    id: header

    property string title
    property bool closable: false

    signal closeClicked

    spacing: 8

    PopupTitle {
        text: header.title
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.leftMargin: header.closable ? 40 : 0
    }
    PanelCloseButton {
        objectName: "closeButton"
        visible: header.closable
        onClicked: header.closeClicked()
    }
}
