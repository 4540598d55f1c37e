import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// Open from the start: the window makes it while start-up waits for the
// agreement.
ModalPanel {
    id: popup

    required property Startup startup
    readonly property string title: Main.texts.agreeTitle ?? ""

    open: true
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
                text: Main.texts.agreeText ?? ""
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
                text: Main.texts.Agree ?? ""
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: popup.startup.agree()
            }
            SkinButton {
                text: Main.texts.Decline ?? ""
                skinColor: Style.declineSkin
                pressedColor: Style.declinePressed
                onClicked: popup.startup.decline()
            }
        }
    }
}
