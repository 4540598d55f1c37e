import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// Guest entry: a name and CHAT!, or the way to the account login.
ModalPanel {
    id: panel

    required property LoginScreen screen
    readonly property GuestEntry form: screen.guestEntry

    overlayOpacity: 0.3
    width: 300
    height: 240

    Connections {
        target: panel.screen
        function onFocusRequested(field) {
            if (field === LoginForm.GuestName)
                nameField.forceActiveFocus()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: nameField.placeholderText

        PopupTextField {
            id: nameField
            objectName: "UserNameInput"
            text: panel.form.userName
            onTextEdited: panel.form.userName = text
            maximumLength: panel.form.nameMaxLength
            validator: panel.form.nameValidator
            placeholderText: Main.texts.enterName ?? ""
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhLatinOnly
            Layout.fillWidth: true
        }
        SkinButton {
            objectName: "chatButton"
            text: Main.texts.chat ?? ""
            skinColor: Style.signInSkin
            pressedColor: Style.signInPressed
            Layout.fillWidth: true
            onClicked: panel.form.chatButtonHandler()
        }
        TextLink {
            text: Main.texts.login ?? ""
            Layout.alignment: Qt.AlignHCenter
            onClicked: panel.screen.showLogin()
        }
    }
}
