import QtQuick
import QtQuick.Controls
import Brizzolan

// The heart with the user's like count on it.
Item {
    id: badge

    property int count: 0

    objectName: "likeBadge"
    width: 64
    height: 64
    Accessible.role: Accessible.StaticText
    Accessible.name: "likes " + count

    Image {
        anchors.fill: parent
        source: AssetPath.image("assets/images/like.png")
        sourceSize.width: 128
        sourceSize.height: 128
        fillMode: Image.PreserveAspectFit
    }
    Label {
        objectName: "likeCount"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -2
        width: parent.width - 16
        text: badge.count
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9
        font.bold: true
        font.pixelSize: 18
        color: Style.skinText
        Accessible.ignored: true
    }
}
