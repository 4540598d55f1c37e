import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// Account login: e-mail, password, Sign in; for guests also the way back
// and the way to registration.
ModalPanel {
    id: panel

    escapable: true
    onEscaped: panel.screen.showUserNameInput()

    required property LoginScreen screen
    readonly property AccountLogin form: screen.accountLogin

    overlayOpacity: 0.3
    width: 320
    height: 310

    Connections {
        target: panel.screen
        function onFocusRequested(field) {
            if (field === LoginForm.LoginEmail)
                emailField.forceActiveFocus()
            else if (field === LoginForm.LoginPassword)
                passwordField.forceActiveFocus()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: panel.form.loginTitle

        PanelHeader {
            title: panel.form.loginTitle
            closable: panel.form.guestWayOpen
            Layout.fillWidth: true
            onCloseClicked: panel.screen.showUserNameInput()
        }
        PopupTextField {
            id: emailField
            objectName: "loginEmail"
            text: panel.form.loginEmail
            onTextEdited: panel.form.loginEmail = text
            validator: panel.screen.emailValidator
            placeholderText: Main.texts.emailPrompt ?? ""
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
        }
        PopupTextField {
            id: passwordField
            objectName: "loginPassword"
            text: panel.form.loginPassword
            onTextEdited: panel.form.loginPassword = text
            echoMode: TextInput.Password
            placeholderText: Main.texts.passPrompt ?? ""
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            Layout.fillWidth: true
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: 44

            SkinButton {
                objectName: "lginButton"
                anchors.fill: parent
                visible: panel.form.lginButtonVisible
                text: Main.texts.login ?? ""
                skinColor: Style.signInSkin
                pressedColor: Style.signInPressed
                onClicked: panel.form.loginButtonHandler()
            }
            Spinner {
                objectName: "regSpinner"
                anchors.centerIn: parent
                height: parent.height
                color: Style.signInSpinner
                running: panel.screen.regSpinner
                visible: running
            }
        }
        TextLink {
            visible: panel.form.guestWayOpen
            text: Main.texts.logReg ?? ""
            Layout.fillWidth: true
            onClicked: panel.screen.showRegister()
        }
        TextLink {
            text: Main.texts.forgotPass ?? ""
            Layout.fillWidth: true
            onClicked: panel.screen.showReset()
        }
        Item { Layout.fillHeight: true }
    }
}
