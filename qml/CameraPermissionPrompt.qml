import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// The desktop's own camera and microphone permission prompt: asked once
// in a run, answered by the user.
ModalPanel {
    id: popup

    escapable: true
    onEscaped: popup.permission.answer(false)

    required property InAppCameraPermission permission

    objectName: "cameraPermissionPrompt"
    open: permission.pending
    width: Math.min(parent ? parent.width - 40 : 420, 420)

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: question.text
        spacing: 20

        Label {
            id: question
            Layout.fillWidth: true
            text: "Allow Brizzolan to use the camera and the microphone?"
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 17
            color: Style.panelText
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                objectName: "cameraPermissionDeny"
                text: "Don't allow"
                skinColor: Style.refuseSkin
                onClicked: popup.permission.answer(false)
            }
            SkinButton {
                objectName: "cameraPermissionAllow"
                text: "Allow"
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: popup.permission.answer(true)
            }
        }
    }
}
