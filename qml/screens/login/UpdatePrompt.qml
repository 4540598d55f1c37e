import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// This version must be updated before guests may enter.
ModalPanel {
    id: panel

    required property LoginScreen screen

    overlayColor: "#333333"
    overlayOpacity: 0.3
    width: 320
    height: 260
    z: 5

    ColumnLayout {
        anchors.fill: parent
        spacing: 14
        Accessible.role: Accessible.Dialog
        Accessible.name: Main.texts.updateAvailable ?? ""

        Label {
            text: Main.texts.updateAvailable ?? ""
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 20
            color: "#3C3C3C"
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: Main.texts.updateDesc ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: "Roboto"
            font.pixelSize: 15
            color: "#3C3C3C"
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                text: Main.texts.notNow ?? ""
                skinColor: "#9C9C9C"
                pressedColor: "#7D7D7D"
                onClicked: panel.screen.notNow()
            }
            SkinButton {
                text: Main.texts.updateNow ?? ""
                skinColor: "#089535"
                pressedColor: "#08762D"
                onClicked: panel.screen.updateNow()
            }
        }
    }
}
