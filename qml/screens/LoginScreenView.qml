import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brizzolan

// The login screen's view: background, logo, the panels and the spinner,
// all bound to the controller.
Page {
    id: view

    objectName: "LoginScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "LoginScreen"

    LoginScreen {
        id: controller
        // Assigned here, not bound: in a binding the compiler takes the name
        // Main for the window type of Main.qml and the value never arrives.
        Component.onCompleted: {
            main = Main
            initialize()
        }
    }

    background: Image {
        source: controller.asset("assets/images/bg2.png")
        fillMode: Image.PreserveAspectCrop
        Accessible.ignored: true
    }

    Image {
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: 144
        height: 144
        source: controller.asset("assets/images/logo256.png")
        sourceSize: Qt.size(288, 288)
        fillMode: Image.PreserveAspectFit
        Accessible.role: Accessible.Graphic
        Accessible.name: "Brizzolan"
    }

    BusyIndicator {
        objectName: "screenSpinner"
        anchors.centerIn: parent
        running: controller.screenBusy
        visible: running
        Material.accent: "#0099FF"
        Accessible.name: "Loading"
    }

    GuestPanel {
        screen: controller
        open: controller.panel === LoginScreen.Guest
    }
    LoginPanel {
        screen: controller
        open: controller.panel === LoginScreen.Login
    }
    RegisterPanel {
        screen: controller
        open: controller.panel === LoginScreen.Register
    }
    ResetPanel {
        screen: controller
        open: controller.panel === LoginScreen.Reset
    }
    UpdatePrompt {
        screen: controller
        open: controller.updatePromptOpen
    }
    LoginAlert {
        open: controller.alertOpen
        message: controller.alertMessage
        buttons: controller.alertButtons
        onChosen: (data) => controller.alertClosed(data)
    }
}
