import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// A short message with an empty title and a row of buttons; choosing one
// reports its data text. The message is always shown as plain text: it may
// come from the server.
ModalPanel {
    id: alert

    property string message
    property var buttons: []

    signal chosen(string data)

    overlayOpacity: 0.3
    width: 300
    z: 10

    ColumnLayout {
        width: alert.availableWidth
        spacing: 16
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.message

        Label {
            objectName: "alertMessage"
            text: alert.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: "Roboto"
            font.pixelSize: 16
            color: "#3C3C3C"
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            Repeater {
                model: alert.buttons

                SkinButton {
                    required property var modelData
                    text: modelData.label
                    Accessible.name: modelData.label !== "" ? modelData.label : "Close"
                    skinColor: "#0099FF"
                    pressedColor: "#007ACC"
                    onClicked: alert.chosen(modelData.data)
                }
            }
        }
    }
}
