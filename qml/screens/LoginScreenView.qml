import QtQuick
import QtQuick.Controls
import Brizzolan

// The login screen's view: background, logo, the panels and the spinner,
// all bound to the controller. Its messages show in the app's alert.
Page {
    id: view

    objectName: "LoginScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "LoginScreen"

    LoginScreen {
        id: controller
        main: Main
    }

    background: Image {
        // A window of the common size or smaller takes the copy drawn at that
        // size: a quarter of the pixels to decode and hold.
        source: AssetPath.image(view.width <= 540 && view.height <= 960
                              ? "assets/images/bg2-540x960.png" : "assets/images/bg2.png")
        fillMode: Image.PreserveAspectCrop
        Accessible.ignored: true
    }

    Image {
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: 144
        height: 144
        source: AssetPath.image("assets/images/logo256.png")
        sourceSize.width: 288
        sourceSize.height: 288
        fillMode: Image.PreserveAspectFit
        Accessible.role: Accessible.Graphic
        Accessible.name: "Brizzolan"
    }

    Spinner {
        objectName: "screenSpinner"
        anchors.centerIn: parent
        color: Style.signInSpinner
        running: controller.screenBusy
        visible: running
    }

    // Each panel is made while it is open (panels open and close at once),
    // so that the first frame builds only the one it shows.
    Loader {
        active: controller.panel === LoginForm.Guest
        Component.onCompleted: setSource("login/GuestPanel.qml", { screen: controller, open: true })
    }
    Loader {
        active: controller.panel === LoginForm.Login
        Component.onCompleted: setSource("login/LoginPanel.qml", { screen: controller, open: true })
    }
    Loader {
        active: controller.panel === LoginForm.Register
        Component.onCompleted: setSource("login/RegisterPanel.qml", { screen: controller, open: true })
    }
    Loader {
        active: controller.panel === LoginForm.Reset
        Component.onCompleted: setSource("login/ResetPanel.qml", { screen: controller, open: true })
    }
    Loader {
        active: controller.updatePromptOpen
        Component.onCompleted: setSource("login/UpdatePrompt.qml", { screen: controller, open: true })
    }
}
