import QtQuick
import Brizzolan

// The player's picture where OpenGL is drawn in software: a window of its
// own, without OpenGL, that shows pictures converted on the decoder's
// thread as they are.
PictureWindowItem {
    id: picture

    required property BroadcastPlayer player

    objectName: "video"
    visible: player.videoShown
    Component.onCompleted: player.setVideoSink(picture)
    Component.onDestruction: player.setVideoSink(null)
}
