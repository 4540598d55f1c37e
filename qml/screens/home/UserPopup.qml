import QtQuick
import QtQuick.Layouts
import Brizzolan

// The user pop-up: flag, name and close at the top, the picture with the
// like count of a registered user, then Call and PM.
ModalPanel {
    id: popup

    escapable: true
    onEscaped: popup.calls.closePopup()

    required property PrivateCalls calls

    objectName: "userPopup"
    open: calls.popupShown
    width: 320

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.calls.popupName
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Image {
                objectName: "popupFlag"
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                visible: status === Image.Ready
                source: AssetPath.image(popup.calls.popupFlag)
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: "Flag"
            }
            // Names come from other clients: plain text only.
            PopupTitle {
                objectName: "popupName"
                Layout.fillWidth: true
                text: popup.calls.popupName
                elide: Text.ElideRight
            }
            PanelCloseButton {
                objectName: "popupClose"
                onClicked: popup.calls.closePopup()
            }
        }

        UserPictureBox {
            Layout.alignment: Qt.AlignHCenter
            source: popup.calls.popupPicture
            userName: popup.calls.popupName

            Item {
                objectName: "popupLikes"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 6
                width: 56
                height: 56
                visible: popup.calls.popupLikesShown
                Accessible.role: Accessible.StaticText
                Accessible.name: popup.calls.popupLikes + " likes"

                Image {
                    anchors.fill: parent
                    source: EmbeddedAssets.heartIconTexture
                    fillMode: Image.PreserveAspectFit
                    Accessible.ignored: true
                }
                Text {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -2
                    width: parent.width - 14
                    text: popup.calls.popupLikes
                    horizontalAlignment: Text.AlignHCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    font.bold: true
                    font.pixelSize: 16
                    color: Style.skinText
                    Accessible.ignored: true
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            IconSkinButton {
                objectName: "popupCall"
                text: Main.texts.CallText ?? ""
                iconSource: AssetPath.image("assets/images/videocall.png")
                skinColor: Style.acceptSkin
                pressedColor: Style.acceptPressed
                onClicked: popup.calls.callButton()
            }
            IconSkinButton {
                objectName: "popupPM"
                text: Main.texts.PM ?? ""
                iconSource: AssetPath.image("assets/images/reply.png")
                skinColor: Style.sendPMSkin
                pressedColor: Style.sendPMPressed
                onClicked: popup.calls.pmButton()
            }
        }
    }
}
