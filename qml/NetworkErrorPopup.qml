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

        Label {
            text: "Network Error"
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 22
            color: "#3C3C3C"
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: popup.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 17
            color: "#FF0000"
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        SkinButton {
            text: "Try Again"
            skinColor: "#FF9900"
            pressedColor: "#E68A00"
            Layout.alignment: Qt.AlignHCenter
            onClicked: popup.tryAgain()
        }
    }
}
