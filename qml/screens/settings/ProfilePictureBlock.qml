pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brizzolan

// The user's picture, 300 by 300; for a new one the gallery and camera
// buttons at its bottom right, and the pop-up that confirms and checks the
// chosen picture.
Item {
    id: block

    // The screen is being left: pictures chosen from now on are not ours.
    function stopListening() {
        controller.stopListening()
    }

    objectName: "profilePicture"
    width: 300
    height: 300

    ProfilePicture {
        id: controller
        main: Main
    }

    Image {
        id: shown

        objectName: "profilePictureImage"
        anchors.fill: parent
        source: controller.picture
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        Accessible.role: Accessible.Graphic
        Accessible.name: "Profile picture"
        onStatusChanged: {
            if (status === Image.Error)
                controller.pictureLoadFailed()
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        spacing: 8
        visible: controller.buttonsShown

        PictureButton {
            objectName: "galleryButton"
            icon.source: "qrc:/embedded/browse_native.png"
            Accessible.name: "Gallery"
            onClicked: controller.openGallery()
        }
        PictureButton {
            objectName: "cameraButton"
            icon.source: "qrc:/embedded/camera_native.png"
            Accessible.name: "Camera"
            onClicked: controller.openCamera()
        }
    }

    ModalPanel {
        objectName: "pictureConfirm"
        escapable: true
        onEscaped: controller.cancelChosen()
        open: controller.confirmState !== ProfilePicture.Closed
        overlayOpacity: 0.4
        width: 320
        height: 440

        ColumnLayout {
            anchors.fill: parent
            spacing: 14
            Accessible.role: Accessible.Dialog
            Accessible.name: title.text

            PopupTitle {
                id: title
                text: "Profile picture"
                Layout.alignment: Qt.AlignHCenter
            }
            Image {
                source: controller.chosenPicture
                fillMode: Image.PreserveAspectFit
                Layout.preferredWidth: 280
                Layout.preferredHeight: 280
                Layout.alignment: Qt.AlignHCenter
                Accessible.role: Accessible.Graphic
                Accessible.name: "Chosen picture"
            }
            Spinner {
                objectName: "pictureChecking"
                visible: controller.confirmState === ProfilePicture.Checking
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            RowLayout {
                visible: controller.confirmState === ProfilePicture.Open
                Layout.alignment: Qt.AlignHCenter
                spacing: 16

                SkinButton {
                    objectName: "pictureCancel"
                    text: Main.texts.cancel ?? ""
                    skinColor: Style.cancelSkin
                    onClicked: controller.cancelChosen()
                }
                SkinButton {
                    objectName: "pictureSave"
                    text: Main.texts.save ?? ""
                    skinColor: Style.acceptSkin
                    onClicked: controller.saveChosen()
                }
            }
        }
    }

    component PictureButton: RoundButton {
        id: pictureButton

        width: 56
        height: 56
        icon.width: 32
        icon.height: 32
        icon.color: "transparent"
        // Readable over dark and light pictures alike.
        background: Rectangle {
            radius: width / 2
            color: pictureButton.down ? Style.pictureButtonPressed : Style.pictureButton
        }
    }
}
