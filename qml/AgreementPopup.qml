import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

ModalPanel {
    id: popup

    property string title
    property string text
    property string agreeLabel
    property string declineLabel

    signal agreed
    signal declined

    width: Math.min(parent ? parent.width - 40 : 480, 480)
    height: Math.min(parent ? parent.height - 80 : 640, 640)

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.title
        spacing: 12

        PopupTitle {
            text: popup.title
            Layout.alignment: Qt.AlignHCenter
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Label {
                width: popup.availableWidth
                text: popup.text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 14
                color: Style.panelText
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                text: popup.agreeLabel
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: popup.agreed()
            }
            SkinButton {
                text: popup.declineLabel
                skinColor: Style.declineSkin
                pressedColor: Style.declinePressed
                onClicked: popup.declined()
            }
        }
    }
}
