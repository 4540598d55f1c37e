import QtQuick
import QtQuick.Layouts
import Brizzolan

// The incoming call: the caller's name and picture, Accept and Decline. It
// has no close button and stays until one of them is pressed.
ModalPanel {
    id: dialog

    escapable: true
    onEscaped: dialog.calls.decline()

    required property PrivateCalls calls

    objectName: "incomingCall"
    open: calls.callerShown
    width: 320

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.calls.callerTitle
        spacing: 12

        // The caller's name comes from another client: plain text only.
        PopupTitle {
            objectName: "callerTitle"
            Layout.fillWidth: true
            text: dialog.calls.callerTitle
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
        UserPictureBox {
            Layout.alignment: Qt.AlignHCenter
            source: dialog.calls.callerPicture
            userName: dialog.calls.callerTitle
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            IconSkinButton {
                objectName: "callAccept"
                text: Main.texts.Agree ?? ""
                iconSource: AssetPath.image("assets/images/videocall.png")
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: dialog.calls.accept()
            }
            IconSkinButton {
                objectName: "callDecline"
                text: Main.texts.Decline ?? ""
                iconSource: AssetPath.image("assets/images/delete.png")
                skinColor: Style.declineSkin
                pressedColor: Style.declinePressed
                onClicked: dialog.calls.decline()
            }
        }
    }
}
