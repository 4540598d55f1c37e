pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// Registration: nickname, e-mail twice and the gender; the password comes
// by e-mail.
ModalPanel {
    id: panel

    escapable: true
    onEscaped: panel.screen.showLogin()

    required property LoginScreen screen
    readonly property Registration form: screen.registration

    overlayOpacity: 0.3
    width: 340
    height: 430

    Connections {
        target: panel.screen
        function onFocusRequested(field) {
            if (field === LoginForm.Nickname)
                nicknameField.forceActiveFocus()
            else if (field === LoginForm.RegEmail)
                emailField.forceActiveFocus()
            else if (field === LoginForm.RegEmailConfirm)
                confirmField.forceActiveFocus()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        Accessible.role: Accessible.Dialog
        Accessible.name: panel.form.registerTitle

        PanelHeader {
            title: panel.form.registerTitle
            closable: true
            Layout.fillWidth: true
            onCloseClicked: panel.screen.showLogin()
        }
        PopupTextField {
            id: nicknameField
            objectName: "nickname"
            text: panel.form.nickname
            onTextEdited: panel.form.nickname = text
            maximumLength: panel.form.nicknameMaxLength
            validator: panel.form.nicknameValidator
            placeholderText: "~{Nick}~"
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
        }
        Label {
            text: Main.texts.yourEmail ?? ""
            textFormat: Text.PlainText
            color: Style.panelText
        }
        PopupTextField {
            id: emailField
            objectName: "regEmail"
            text: panel.form.regEmail
            onTextEdited: panel.form.regEmail = text
            validator: panel.screen.emailValidator
            placeholderText: Main.texts.emailPrompt ?? ""
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
        }
        Label {
            text: Main.texts.confirmEmail ?? ""
            textFormat: Text.PlainText
            color: Style.panelText
        }
        PopupTextField {
            id: confirmField
            objectName: "regEmailConfirm"
            text: panel.form.regEmailConfirm
            onTextEdited: panel.form.regEmailConfirm = text
            validator: panel.screen.emailValidator
            placeholderText: Main.texts.emailPrompt ?? ""
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 24

            ButtonGroup { id: genders }
            Repeater {
                model: ["male", "female"]

                RowLayout {
                    id: choice

                    required property string modelData
                    spacing: 4

                    Image {
                        source: AssetPath.image("assets/images/" + choice.modelData + ".png")
                        sourceSize.width: 40
                        sourceSize.height: 40
                        Accessible.ignored: true
                    }
                    RadioButton {
                        objectName: choice.modelData + "Radio"
                        ButtonGroup.group: genders
                        checked: panel.form.gender === choice.modelData
                        onToggled: if (checked) panel.form.gender = choice.modelData
                        Accessible.name: choice.modelData
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: 44

            SkinButton {
                objectName: "regButton"
                anchors.fill: parent
                visible: panel.form.regButtonVisible
                text: Main.texts.register ?? ""
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: panel.form.regButtonHandler()
            }
            Spinner {
                anchors.centerIn: parent
                height: parent.height
                color: Style.signInSpinner
                running: panel.screen.regSpinner
                visible: running
            }
        }
        Item { Layout.fillHeight: true }
    }
}
