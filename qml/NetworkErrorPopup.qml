import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

ModalPanel {
    id: popup

    property string message

    signal tryAgain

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
            text: popup.message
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
            onClicked: popup.tryAgain()
        }
    }
}
