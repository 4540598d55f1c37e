pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// The toolkit's alert: the app's current alert, a message without a
// title and a row of buttons ([{label, data}]); a click answers with the
// button's index.
Dialog {
    id: alert

    required property Alerts alerts
    readonly property bool open: alerts.showing
    readonly property string message: alerts.message
    readonly property var buttons: alerts.buttons

    objectName: "appAlert"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 360)
    modal: true
    // Above any panel: an alert often answers something done in one.
    z: 100
    closePolicy: Popup.NoAutoClose
    visible: open
    title: ""

    Label {
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
        width: alert.availableWidth
        text: alert.message
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 16
    }

    footer: RowLayout {
        spacing: 4

        Item { Layout.fillWidth: true }
        Repeater {
            model: alert.buttons

            Button {
                required property var modelData
                required property int index

                objectName: "alertButton"
                text: modelData.label
                flat: true
                font.bold: true
                // The language file's text as written; the style would
                // draw it in capitals.
                font.capitalization: Font.MixedCase
                // A button may come without a label (the banned-account alert).
                Accessible.name: text !== "" ? text : "Close"
                onClicked: alert.alerts.choose(index)
            }
        }
        Item { implicitWidth: 8 }
    }
}
