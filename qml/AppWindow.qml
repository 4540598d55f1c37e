import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brizzolan

ApplicationWindow {
    id: window

    required property Startup startup

    width: 540
    height: 960
    visible: true
    title: "Brizzolan"
    font.family: "Roboto"

    Material.theme: Material.Light
    Material.primary: Material.Grey
    Material.accent: Material.Cyan

    // A right-to-left language mirrors every screen and pop-up.
    LayoutMirroring.enabled: Main.rightToLeft
    LayoutMirroring.childrenInherit: true

    StackView {
        id: navigator

        anchors.fill: parent
        Accessible.name: "screens"

        pushEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutQuad }
        }
        pushExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300; easing.type: Easing.InOutQuad }
        }
        popEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutQuad }
        }
        popExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300; easing.type: Easing.InOutQuad }
        }
        replaceEnter: pushEnter
        replaceExit: pushExit

        Connections {
            target: Main.myNavigator

            function onShowScreen(id, view, transition) {
                const operation = transition === Navigator.Pop ? StackView.PopTransition
                                                               : StackView.PushTransition
                if (navigator.depth === 0)
                    navigator.push(view, {}, StackView.Immediate)
                else
                    navigator.replace(navigator.currentItem, view, {}, operation)
            }
        }
    }

    StartupCover {
        anchors.fill: parent
        visible: window.startup.coverVisible
        busy: window.startup.spinnerVisible
    }

    // Made while they are open (they open and close at once), so that
    // start-up builds neither. Every pop-up below is named by its file, so
    // that start-up does not compile it either (nor load the layouts it
    // uses).
    Loader {
        active: window.startup.state === Startup.Failed
        Component.onCompleted: setSource("NetworkErrorPopup.qml", { startup: window.startup })
    }

    Loader {
        active: window.startup.state === Startup.Agreement
        Component.onCompleted: setSource("AgreementPopup.qml", { startup: window.startup })
    }

    // Made for the first alert and kept: an alert fades out after it ends.
    Loader {
        id: alertLoader

        active: false
        Component.onCompleted: {
            setSource("AlertDialog.qml", { alerts: Main.alerts })
            active = Main.alerts.showing
        }

        Connections {
            target: Main.alerts
            function onChanged() {
                if (Main.alerts.showing)
                    alertLoader.active = true
            }
        }
    }

    Loader {
        active: Main.cameraPrompt !== null && Main.cameraPrompt.pending
        Component.onCompleted: setSource("CameraPermissionPrompt.qml", { permission: Main.cameraPrompt })
    }

    Loader {
        active: Main.locationPrompt !== null && Main.locationPrompt.pending
        Component.onCompleted: setSource("LocationPermissionPrompt.qml", { permission: Main.locationPrompt })
    }

    // Made while the picker browses: the dialog's module and the picture
    // formats it lists are loaded when a picture is first chosen, not at
    // start-up.
    Loader {
        active: Main.imagePicker !== null && Main.imagePicker.browsing
        Component.onCompleted: setSource("ImagePickerDialog.qml", { picker: Main.imagePicker })
    }

    Loader {
        active: Main.shareSheet !== null && Main.shareSheet.open
        Component.onCompleted: setSource("ShareSheetView.qml", { sheet: Main.shareSheet })
    }

    // The banner lies over the screens and their pop-ups, as a device's
    // advertising view does; the interstitial over everything. Each is made
    // while it is shown.
    Loader {
        active: Main.houseAds !== null && Main.houseAds.bannerVisible
        parent: Overlay.overlay
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (Style.bannerStrip - Style.bannerHeight) / 2
        z: 900
        Component.onCompleted: setSource("AdBannerView.qml", { ads: Main.houseAds })
    }

    Loader {
        active: Main.houseAds !== null && Main.houseAds.interstitialVisible
        Component.onCompleted: setSource("InterstitialView.qml", { ads: Main.houseAds })
    }

    // Over the pop-ups too: a notice may come while a panel is open. It
    // sits clear of the home screen's tab bar (55) and chat input (45), so
    // what the user types stays in sight.
    ToastView {
        objectName: "toastView"
        parent: Overlay.overlay
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        anchors.bottomMargin: 112
        z: 1000
        message: Main.toast ? Main.toast.message : ""
        shown: Main.toast ? Main.toast.visible : false
    }
}
