import QtQuick
import QtQuick.Layouts
import Brizzolan

// Asked before anything takes the user out of a private room.
ModalPanel {
    id: dialog

    escapable: true
    onEscaped: dialog.calls.cancelExit()

    required property PrivateCalls calls

    objectName: "exitPrivateRoom"
    open: calls.exitShown
    width: 320

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text
        spacing: 20

        PopupTitle {
            id: title
            Layout.fillWidth: true
            text: "EXIT PRIVATE ROOM?"
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                objectName: "exitCancel"
                text: Main.texts.cancel ?? ""
                skinColor: Style.cancelSkin
                pressedColor: Style.cancelPressed
                onClicked: dialog.calls.cancelExit()
            }
            IconSkinButton {
                objectName: "exitConfirm"
                text: Main.texts.exit ?? ""
                iconSource: AssetPath.image("assets/images/delete.png")
                skinColor: Style.declineSkin
                pressedColor: Style.declinePressed
                onClicked: dialog.calls.exitPrivateRoom()
            }
        }
    }
}
