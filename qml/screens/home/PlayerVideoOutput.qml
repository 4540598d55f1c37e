import QtQuick
import QtMultimedia
import Brizzolan

// The player's picture drawn by the GPU.
VideoOutput {
    required property BroadcastPlayer player

    objectName: "video"
    visible: player.videoShown
    fillMode: VideoOutput.PreserveAspectFit
    Component.onCompleted: player.setVideoSink(videoSink)
    Component.onDestruction: player.setVideoSink(null)
}
