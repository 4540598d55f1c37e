import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// Asked before anything takes the user out of a private room.
ModalPanel {
    id: dialog

    required property PrivateCalls calls

    objectName: "exitPrivateRoom"
    open: calls.exitShown
    width: 320

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text
        spacing: 20

        Label {
            id: title
            Layout.fillWidth: true
            text: "EXIT PRIVATE ROOM?"
            horizontalAlignment: Text.AlignHCenter
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 20
            color: "#333333"
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                objectName: "exitCancel"
                text: Main.texts.cancel ?? ""
                skinColor: "#8C8C8C"
                onClicked: dialog.calls.cancelExit()
            }
            IconSkinButton {
                objectName: "exitConfirm"
                text: Main.texts.exit ?? ""
                iconSource: EmbeddedAssets.redxTexture
                skinColor: "#FF0000"
                onClicked: dialog.calls.exitPrivateRoom()
            }
        }
    }
}
