import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Brizzolan

// The author pop-up of a chat line: the author's name and round picture,
// Send PM and Ignore. Moderation holds the author; this only shows it.
ModalPanel {
    id: popup

    escapable: true
    onEscaped: popup.moderation.closeAuthorPopUp()

    required property Moderation moderation

    objectName: "authorPopup"
    open: moderation ? moderation.authorShown : false
    width: 320

    ColumnLayout {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.moderation.authorName
        spacing: 16

        PanelHeader {
            Layout.fillWidth: true
            title: popup.moderation.authorName
            closable: true
            onCloseClicked: popup.moderation.closeAuthorPopUp()
        }

        // The picture in a circle: the panel's colour covers its corners.
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 80
            implicitHeight: 80

            // Until the picture is in, and when it cannot be loaded.
            Image {
                anchors.fill: parent
                visible: picture.status !== Image.Ready
                source: AssetPath.image("assets/images/guest.png")
                sourceSize.width: 160
                sourceSize.height: 160
                fillMode: Image.PreserveAspectCrop
                Accessible.ignored: true
            }
            Image {
                id: picture
                objectName: "authorPicture"
                anchors.fill: parent
                source: popup.moderation.authorPicture
                sourceSize.width: 160
                sourceSize.height: 160
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "Picture of " + popup.moderation.authorName
            }
            Shape {
                anchors.fill: parent
                Accessible.ignored: true
                ShapePath {
                    strokeWidth: -1
                    fillColor: popup.panelColor
                    fillRule: ShapePath.OddEvenFill
                    PathSvg {
                        path: "M0 0 H80 V80 H0 Z M40 0 A40 40 0 1 0 40 80 A40 40 0 1 0 40 0 Z"
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            IconSkinButton {
                objectName: "authorSendPM"
                text: Main.texts.sendPM ?? ""
                iconSource: AssetPath.image("assets/images/reply.png")
                skinColor: Style.sendPMSkin
                pressedColor: Style.sendPMPressed
                onClicked: popup.moderation.sendPMToAuthor()
            }
            IconSkinButton {
                objectName: "authorIgnore"
                text: Main.texts.ignore ?? ""
                iconSource: AssetPath.image("assets/images/block.png")
                skinColor: Style.cancelSkin
                pressedColor: Style.cancelPressed
                onClicked: popup.moderation.ignoreAuthor()
            }
        }
    }
}
