import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// Open from the start: the window makes it while start-up has failed.
ModalPanel {
    id: popup

    required property Startup startup

    open: true
    width: 320
    height: 220

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: "Network Error"
        spacing: 16

        PopupTitle {
            text: "Network Error"
            font.pixelSize: 22
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: popup.startup.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.bold: true
            font.pixelSize: 17
            color: Style.errorText
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        SkinButton {
            text: "Try Again"
            skinColor: Style.retrySkin
            pressedColor: Style.retryPressed
            Layout.alignment: Qt.AlignHCenter
            onClicked: popup.startup.tryAgain()
        }
    }
}
