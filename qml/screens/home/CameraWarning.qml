import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// The warning shown before the first broadcast of a run.
ModalPanel {
    id: popup

    required property CameraBroadcast camera

    objectName: "cameraWarning"
    open: camera ? camera.warningShown : false
    width: Math.min(parent ? parent.width - 40 : 420, 420)

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: warning.text
        spacing: 20

        Label {
            id: warning
            Layout.fillWidth: true
            text: Main.texts.camWarning ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 18
            color: "#FF0000"
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                objectName: "cameraWarningDecline"
                text: Main.texts.Decline ?? ""
                skinColor: "#8C8C8C"
                onClicked: popup.camera.declineWarning()
            }
            SkinButton {
                objectName: "cameraWarningAgree"
                text: Main.texts.Agree ?? ""
                skinColor: "#089535"
                pressedColor: "#08762D"
                onClicked: popup.camera.acceptWarning()
            }
        }
    }
}
