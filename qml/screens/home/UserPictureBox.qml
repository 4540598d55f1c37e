import QtQuick
import Brizzolan

// Another user's picture, 280 x 280: a spinner while it loads, the guest
// picture when it cannot be loaded. The controller gives a web address or
// the guest picture's (UserPicture); it is shown as an image and nothing
// else.
Item {
    id: box

    property url source
    property string userName

    objectName: "userPictureBox"
    width: 280
    height: 280
    implicitWidth: 280
    implicitHeight: 280
    Accessible.role: Accessible.Graphic
    Accessible.name: "Picture of " + userName

    Image {
        id: picture
        objectName: "userPicture"
        anchors.fill: parent
        source: box.source
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: 280
        sourceSize.height: 280
        visible: status === Image.Ready
        Accessible.ignored: true
    }
    Image {
        objectName: "guestPicture"
        anchors.fill: parent
        source: AssetPath.image("assets/images/guest.png")
        fillMode: Image.PreserveAspectFit
        visible: picture.status === Image.Null || picture.status === Image.Error
        Accessible.ignored: true
    }
    Spinner {
        objectName: "pictureSpinner"
        anchors.centerIn: parent
        running: picture.status === Image.Loading
        visible: running
    }
}
