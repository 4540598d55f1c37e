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

        Label {
            text: popup.title
            textFormat: Text.PlainText
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: 20
            color: "#3C3C3C"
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
                font.family: "Roboto"
                font.pixelSize: 14
                color: "#3C3C3C"
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            SkinButton {
                text: popup.agreeLabel
                skinColor: "#089535"
                pressedColor: "#08762D"
                onClicked: popup.agreed()
            }
            SkinButton {
                text: popup.declineLabel
                skinColor: "#C30511"
                pressedColor: "#A20511"
                onClicked: popup.declined()
            }
        }
    }
}
