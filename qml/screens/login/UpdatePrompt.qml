import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// This version must be updated before guests may enter.
ModalPanel {
    id: panel

    required property LoginScreen screen

    overlayColor: Style.softModalOverlay
    overlayOpacity: 0.3
    width: 320
    height: 260
    z: 5

    ColumnLayout {
        anchors.fill: parent
        spacing: 14
        Accessible.role: Accessible.Dialog
        Accessible.name: Main.texts.updateAvailable ?? ""

        PopupTitle {
            text: Main.texts.updateAvailable ?? ""
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: Main.texts.updateDesc ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            color: Style.panelText
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                text: Main.texts.notNow ?? ""
                skinColor: Style.cancelSkin
                pressedColor: Style.cancelPressed
                onClicked: panel.screen.notNow()
            }
            SkinButton {
                text: Main.texts.updateNow ?? ""
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: panel.screen.updateNow()
            }
        }
    }
}
