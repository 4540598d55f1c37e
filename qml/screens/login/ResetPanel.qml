import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// A new password by e-mail.
ModalPanel {
    id: panel

    escapable: true
    onEscaped: panel.screen.showLogin()

    required property LoginScreen screen
    readonly property PasswordReset form: screen.passwordReset

    overlayOpacity: 0.3
    width: 320
    height: 200

    Connections {
        target: panel.screen
        function onFocusRequested(field) {
            if (field === LoginForm.ResetEmail)
                emailField.forceActiveFocus()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14
        Accessible.role: Accessible.Dialog
        Accessible.name: Main.texts.resetPass ?? ""

        PanelHeader {
            title: Main.texts.resetPass ?? ""
            closable: true
            Layout.fillWidth: true
            onCloseClicked: panel.screen.showLogin()
        }
        PopupTextField {
            id: emailField
            objectName: "resetEmail"
            text: panel.form.resetEmail
            onTextEdited: panel.form.resetEmail = text
            validator: panel.screen.emailValidator
            placeholderText: Main.texts.emailPrompt ?? ""
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
        }
        SkinButton {
            objectName: "resetButton"
            text: Main.texts.resetPass ?? ""
            skinColor: Style.retrySkin
            pressedColor: Style.retryPressed
            Layout.fillWidth: true
            onClicked: panel.form.resetButtonHandler()
        }
        Item { Layout.fillHeight: true }
    }
}
