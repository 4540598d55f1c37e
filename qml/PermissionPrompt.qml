import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// The desktop's own prompt for a device permission: a question, answered
// by the user with Allow or Don't allow. `name` prefixes the object names
// ("cameraPermissionAllow", ...), so tests can tell the prompts apart.
ModalPanel {
    id: popup

    required property string name
    required property string question
    required property bool pending

    signal answered(bool allow)

    escapable: true
    onEscaped: popup.answered(false)

    objectName: name + "PermissionPrompt"
    open: pending
    width: Math.min(parent ? parent.width - 40 : 420, 420)

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.question
        spacing: 20

        Label {
            Layout.fillWidth: true
            text: popup.question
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
                objectName: popup.name + "PermissionDeny"
                text: "Don't allow"
                skinColor: Style.refuseSkin
                onClicked: popup.answered(false)
            }
            SkinButton {
                objectName: popup.name + "PermissionAllow"
                text: "Allow"
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: popup.answered(true)
            }
        }
    }
}
