import QtQuick
import QtQuick.Layouts
import Brizzolan

// The confirmation before a broadcaster is reported; the player stays open
// behind it. Moderation holds the name; this only shows it.
ModalPanel {
    id: popup

    escapable: true
    onEscaped: popup.moderation.cancelReport()

    required property Moderation moderation

    objectName: "reportConfirm"
    open: moderation ? moderation.reportShown : false
    width: 320

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.moderation.reportTitle
        spacing: 16

        PanelHeader {
            Layout.fillWidth: true
            title: popup.moderation.reportTitle
            closable: true
            onCloseClicked: popup.moderation.cancelReport()
        }

        Image {
            Layout.alignment: Qt.AlignHCenter
            width: 80
            height: 80
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            sourceSize.width: 160
            sourceSize.height: 160
            source: AssetPath.image("assets/images/prohibited.png")
            fillMode: Image.PreserveAspectFit
            Accessible.ignored: true
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            IconSkinButton {
                objectName: "reportConfirmButton"
                text: Main.texts.report ?? ""
                iconSource: AssetPath.image("assets/images/reportflag.png")
                skinColor: Style.reportSkin
                pressedColor: Style.reportPressed
                onClicked: popup.moderation.confirmReport()
            }
            SkinButton {
                objectName: "reportCancel"
                text: Main.texts.cancel ?? ""
                skinColor: Style.cancelSkin
                pressedColor: Style.cancelPressed
                onClicked: popup.moderation.cancelReport()
            }
        }
    }
}
