import QtQuick
import QtQuick.Controls
import Brizzolan

// The open player at the top of the content area: the 360 x 270 video area
// with its spinner, and the control bar along its top edge. The controller
// holds the stream and the rules; this only shows them. The picture is
// drawn in a native window of its own, and the bar, the figures and the
// paused mark each in one of their own over it, so a video frame redraws
// the picture and nothing else.
NativeWindowItem {
    id: view

    required property BroadcastPlayer player

    objectName: "playerView"
    width: 360
    height: 270

    // The window's own black shows around and under the picture.
    Item {
        objectName: "videoArea"
        anchors.fill: parent
        Accessible.role: Accessible.Animation
        Accessible.name: "Camera of " + view.player.shownName
    }

    // Where OpenGL is drawn in software, a texture drawn through an
    // emulated shader costs several times a picture converted on the
    // decoder's thread and put on the screen as it is.
    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(SoftwareGraphics.active ? "PlayerPicture.qml"
                                                                 : "PlayerVideoOutput.qml",
                                         { player: view.player })
    }

    // A long press on the picture, or Ctrl+I, shows the player's figures.
    // An item holds the handler, so that it moves into the player's own
    // window with the rest; the key works from either window.
    Item {
        anchors.fill: parent
        TapHandler {
            onLongPressed: view.player.statistics.toggle()
        }
    }
    Shortcut {
        sequence: "Ctrl+I"
        context: Qt.ApplicationShortcut
        onActivated: view.player.statistics.toggle()
    }

    // Over the picture in a window of its own, like the bar: a window of
    // the picture's own lies over everything the player's window draws. A
    // long press on it reaches the picture's handler.
    NativeWindowItem {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6
        width: statisticsLabel.implicitWidth
        height: statisticsLabel.implicitHeight
        visible: statisticsLabel.visible
        passesInput: true

        Label {
            id: statisticsLabel
            objectName: "playerStatistics"
            visible: view.player.statistics.shown
            padding: 6
            background: Rectangle { color: Style.statisticsBackground; radius: 4 }
            color: Style.videoText
            font.pixelSize: 13
            textFormat: Text.PlainText
            text: {
                const s = view.player.statistics
                return "Latency: " + (s.latencyMs < 0 ? "–" : Math.round(s.latencyMs) + " ms")
                        + "\nFrames per second: " + s.framesPerSecond.toFixed(1)
                        + "\nBit rate: " + Math.round(s.bitRateKbps) + " kbit/s"
                        + "\nDropped frames: " + s.droppedFrames
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The broadcaster stopped: the last picture stays, marked.
    NativeWindowItem {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: pausedMark.implicitWidth
        height: pausedMark.implicitHeight
        visible: pausedMark.visible
        passesInput: true

        Label {
            id: pausedMark
            objectName: "pausedMark"
            visible: view.player.paused
            text: "paused"
            color: Style.videoText
            font.pixelSize: 13
            font.bold: true
            leftPadding: 8
            rightPadding: 8
            topPadding: 3
            bottomPadding: 3
            background: Rectangle {
                color: Style.videoBackground
                opacity: 0.7
                radius: 4
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Spinner {
        objectName: "playSpinner"
        anchors.centerIn: parent
        running: view.player.spinnerShown
        visible: running
    }

    // The bar over the picture's top edge, in a window of its own inside
    // the picture's: it is drawn when it changes, not with every picture.
    NativeWindowItem {
        objectName: "controlBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 36

        Item {
            anchors.fill: parent

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                // A missing flag leaves its place empty; the name stays put.
                Image {
                    objectName: "playerFlag"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 16
                    source: AssetPath.image(view.player.flagSource)
                    fillMode: Image.PreserveAspectFit
                    Accessible.ignored: status !== Image.Ready
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Flag"
                }
                // User names come from other clients: plain text only.
                Label {
                    objectName: "playerName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 160)
                    text: view.player.shownName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Style.videoText
                    font.bold: true
                    font.pixelSize: 15
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter

                PanelCloseButton {
                    objectName: "likeButton"
                    visible: view.player.likeShown
                    iconSource: EmbeddedAssets.heartIconTexture
                    Accessible.name: "Like"
                    onClicked: view.player.like()
                }
                PanelCloseButton {
                    objectName: "reportButton"
                    iconSource: AssetPath.image("assets/images/flaguser.png")
                    Accessible.name: "Report"
                    onClicked: view.player.report()
                }
                PanelCloseButton {
                    objectName: "speakerButton"
                    iconSource: AssetPath.image(view.player.isMuted ? "assets/images/speakeroff.png"
                                                                  : "assets/images/speakeron.png")
                    Accessible.name: view.player.isMuted ? "Sound on" : "Sound off"
                    onClicked: view.player.toggleSound()
                }
                PanelCloseButton {
                    objectName: "closePlayerButton"
                    iconSource: AssetPath.image("assets/images/cancel.png")
                    Accessible.name: "Close camera"
                    onClicked: view.player.closeCam()
                }
            }
        }
    }
}
