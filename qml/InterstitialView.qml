import QtQuick
import QtQuick.Controls
import Brizzolan

// A full-screen advert over everything until its close button (or Escape).
Popup {
    id: interstitial

    required property HouseAdService ads

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    visible: ads.interstitialVisible
    onClosed: ads.closeInterstitial()

    background: Rectangle { color: Style.interstitialBackground }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: "Advertisement"

        Image {
            anchors.fill: parent
            source: interstitial.ads.interstitialPicture
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: "Advertisement"
        }

        RoundButton {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            text: "\u2715"
            font.pixelSize: 18
            focus: true
            Accessible.name: "Close"
            onClicked: interstitial.ads.closeInterstitial()
        }
    }
}
