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

    GuestPanel {
        screen: controller
        open: controller.panel === LoginForm.Guest
    }
    LoginPanel {
        screen: controller
        open: controller.panel === LoginForm.Login
    }
    RegisterPanel {
        screen: controller
        open: controller.panel === LoginForm.Register
    }
    ResetPanel {
        screen: controller
        open: controller.panel === LoginForm.Reset
    }
    UpdatePrompt {
        screen: controller
        open: controller.updatePromptOpen
    }
}
