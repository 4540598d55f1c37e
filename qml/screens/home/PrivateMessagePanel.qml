import QtQuick
import QtQuick.Controls
import Brizzolan

// The panel a private message is written in: it floats over the home
// screen and its tabs and follows the finger. PrivateMessages holds the
// recipient, the text and the place; this only shows them, and the home
// screen's view places it.
Item {
    id: panel

    required property PrivateMessages messages

    objectName: "pmPanel"
    width: 360
    height: 105
    Accessible.role: Accessible.Dialog
    Accessible.name: messages.title

    RoundedBackground {
        anchors.fill: parent
        color: Style.pmPanelBackground
    }

    // Each movement by its own amount: the controller places the panel.
    DragHandler {
        target: null
        property vector2d last
        onActiveChanged: last = Qt.vector2d(0, 0)
        onActiveTranslationChanged: {
            if (!active)
                return
            panel.messages.dragBy(activeTranslation.x - last.x, activeTranslation.y - last.y)
            last = activeTranslation
        }
    }

    // The recipient's name comes from another client: plain text only.
    PopupTitle {
        objectName: "pmTitle"
        anchors.left: parent.left
        anchors.right: closeButton.left
        anchors.leftMargin: 14
        anchors.verticalCenter: closeButton.verticalCenter
        text: panel.messages.title
        elide: Text.ElideRight
        font.pixelSize: 16
    }
    PanelCloseButton {
        id: closeButton
        objectName: "pmCloseButton"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4
        Accessible.name: "Close private message"
        onClicked: panel.messages.removePanel()
    }

    TextField {
        id: input
        objectName: "pmInput"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.bottomMargin: 12
        width: 250
        height: 40
        text: panel.messages.inputText
        onTextEdited: panel.messages.inputText = text
        onAccepted: panel.messages.sendPM(text)
        maximumLength: panel.messages.inputMaxLength
        placeholderText: "Private message..."
        placeholderTextColor: Style.inputPrompt
        font.bold: true
        font.pixelSize: 16
        color: Style.pmText
        leftPadding: 10
        rightPadding: 10
        topPadding: 0
        bottomPadding: 0
        topInset: 0
        bottomInset: 0
        verticalAlignment: TextInput.AlignVCenter
        Accessible.name: placeholderText
        background: RoundedBackground {
            color: Style.pmFieldBackground
        }
    }

    // The prompt is smaller than the typed text.
    Binding {
        target: input
        property: "font.pixelSize"
        value: 15
        when: input.text.length === 0
    }

    SkinButton {
        objectName: "pmSendButton"
        anchors.left: input.right
        anchors.right: parent.right
        anchors.verticalCenter: input.verticalCenter
        anchors.leftMargin: 8
        anchors.rightMargin: 10
        height: 40
        padding: 4
        text: Main.texts.sendPM ?? ""
        skinColor: Style.sendPMSkin
        pressedColor: Style.sendPMPressed
        onClicked: panel.messages.sendPM(input.text)
    }
}
