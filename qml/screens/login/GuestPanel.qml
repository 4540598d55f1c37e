import QtQuick
import QtQuick.Controls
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

    // A column rather than a layout: the login screen's first frame then
    // needs no layouts module. The gaps spread the three over the panel.
    Column {
        anchors.fill: parent
        topPadding: 12
        spacing: 38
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
            width: parent.width
        }
        SkinButton {
            objectName: "chatButton"
            text: Main.texts.chat ?? ""
            skinColor: Style.signInSkin
            pressedColor: Style.signInPressed
            width: parent.width
            onClicked: panel.form.chatButtonHandler()
        }
        TextLink {
            text: Main.texts.login ?? ""
            anchors.horizontalCenter: parent.horizontalCenter
            onClicked: panel.screen.showLogin()
        }
    }
}
