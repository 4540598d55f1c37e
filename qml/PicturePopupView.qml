import QtQuick
import QtQuick.Controls
import Brizzolan

// A user's picture over the whole window: a white spinner while it loads,
// then the watermark and the name, and a tap anywhere closes it. Until the
// picture has loaded or failed there is no way out. After the window
// changes size, the picture is given its width and its height less
// `resizedHeightLoss`.
Popup {
    id: popup

    required property PicturePopup popupController
    property real resizedHeightLoss: 0
    property bool resized: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: popupController.popupOpen
    padding: 0
    enter: null
    exit: null
    background: null
    onVisibleChanged: resized = false
    onWidthChanged: resized = visible
    onHeightChanged: resized = visible

    Overlay.modal: Rectangle {
        color: Qt.rgba(Style.modalOverlay.r, Style.modalOverlay.g, Style.modalOverlay.b, 0.5)
    }

    Item {
        id: frame
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.popupController.name
        anchors.centerIn: parent
        width: popup.width - (popup.resized ? 0 : 10)
        height: popup.height - (popup.resized ? popup.resizedHeightLoss : 10)

        Image {
            id: picture
            objectName: "popupPicture"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: false
            source: popup.popupController.picture
            Accessible.role: Accessible.Graphic
            Accessible.name: popup.popupController.name
            onStatusChanged: {
                if (status === Image.Ready)
                    popup.popupController.pictureLoaded()
                else if (status === Image.Error)
                    popup.popupController.pictureFailed()
            }
        }
        // The watermark and the name lie on the picture as it is drawn.
        Item {
            anchors.centerIn: parent
            width: picture.paintedWidth
            height: picture.paintedHeight
            visible: popup.popupController.loaded

            Image {
                objectName: "watermark"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: AssetPath.image("assets/images/watermark.png")
                Accessible.ignored: true
            }
            // The dark outline keeps the name readable on light pictures.
            Label {
                objectName: "popupName"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                width: Math.min(implicitWidth, parent.width - 20)
                elide: Text.ElideRight
                text: popup.popupController.name
                textFormat: Text.PlainText
                color: Style.pictureName
                style: Text.Outline
                styleColor: Style.pictureNameGlow
                font.bold: true
                font.pixelSize: 18
            }
        }
    }

    Spinner {
        anchors.centerIn: parent
        visible: !popup.popupController.loaded
        running: visible
        color: Style.pictureSpinner
    }

    AbstractButton {
        objectName: "closePicture"
        anchors.fill: parent
        visible: popup.popupController.loaded
        Accessible.role: Accessible.Button
        Accessible.name: "Close"
        onClicked: popup.popupController.close()
    }
}
