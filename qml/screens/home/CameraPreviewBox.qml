import QtQuick
import QtQuick.Controls
import QtMultimedia
import Brizzolan

// The own camera's preview while broadcasting: a black box with the
// preview drawn over it, a close button and, for account users, the own
// like count. Dragging asks the controller to move it. It is drawn in a
// native window of its own, so a preview frame redraws only the box.
NativeWindowItem {
    id: box

    required property CameraBroadcast camera

    objectName: "previewBox"
    x: camera.boxPosition.x
    y: camera.boxPosition.y
    width: camera.boxSize.width
    height: camera.boxSize.height
    Accessible.role: Accessible.Animation
    Accessible.name: "Own camera"

    VideoOutput {
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        Component.onCompleted: box.camera.setPreviewSink(videoSink)
        Component.onDestruction: box.camera.setPreviewSink(null)
    }

    // Each movement by its own amount: the controller places the box. The
    // box's window moves under the pointer, so movements are read on the
    // screen, not in the box.
    MouseArea {
        objectName: "previewDragArea"
        anchors.fill: parent
        property point last
        onPressed: mouse => last = mapToGlobal(mouse.x, mouse.y)
        onPositionChanged: mouse => {
            const now = mapToGlobal(mouse.x, mouse.y)
            box.camera.dragBy(now.x - last.x, now.y - last.y)
            last = now
        }
    }

    Row {
        objectName: "ownLikes"
        visible: box.camera.likesShown
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 4
        spacing: 3
        Image {
            width: 20
            height: 20
            source: EmbeddedAssets.heartIconTexture
            Accessible.ignored: true
        }
        Label {
            objectName: "ownLikesLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: box.camera.likesText
            color: Style.videoText
            font.bold: true
            font.pixelSize: 14
            Accessible.name: "Likes " + text
        }
    }

    PanelCloseButton {
        objectName: "previewCloseButton"
        anchors.right: parent.right
        anchors.top: parent.top
        width: 28
        height: 28
        padding: 2
        iconSource: AssetPath.image("assets/images/cancel.png")
        Accessible.name: "Stop camera"
        onClicked: box.camera.stopCamera()
    }
}
