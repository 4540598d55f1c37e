import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// The warning shown before the first broadcast of a run.
ModalPanel {
    id: popup

    escapable: true
    onEscaped: popup.camera.declineWarning()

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
            font.bold: true
            font.pixelSize: 18
            color: Style.errorText
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                objectName: "cameraWarningDecline"
                text: Main.texts.Decline ?? ""
                skinColor: Style.refuseSkin
                onClicked: popup.camera.declineWarning()
            }
            SkinButton {
                objectName: "cameraWarningAgree"
                text: Main.texts.Agree ?? ""
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: popup.camera.acceptWarning()
            }
        }
    }
}
