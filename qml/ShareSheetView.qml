import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// The desktop's share sheet: the message to send, copied to the clipboard
// or handed to the mail program.
ModalPanel {
    id: popup

    escapable: true
    onEscaped: popup.sheet.close()

    required property InAppShareSheet sheet

    objectName: "shareSheet"
    open: sheet.open
    width: Math.min(parent ? parent.width - 40 : 420, 420)

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.sheet.title
        spacing: 16

        PopupTitle {
            Layout.fillWidth: true
            text: popup.sheet.title
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 18
        }
        TextArea {
            objectName: "shareMessage"
            Layout.fillWidth: true
            text: popup.sheet.message
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 16
            Accessible.name: text
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            SkinButton {
                objectName: "shareCopy"
                text: "Copy"
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: popup.sheet.copy()
            }
            SkinButton {
                objectName: "shareMail"
                text: "Send by mail"
                skinColor: Style.mailSkin
                onClicked: popup.sheet.openWith()
            }
            SkinButton {
                objectName: "shareClose"
                text: "Close"
                skinColor: Style.refuseSkin
                onClicked: popup.sheet.close()
            }
        }
    }
}
