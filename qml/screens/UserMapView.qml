import QtQuick
import QtQuick.Controls
import Brizzolan

// The user map under its header; the back arrow returns to the screen it came from.
Page {
    objectName: "UserMap"
    Accessible.role: Accessible.Pane
    Accessible.name: "UserMap"

    UserMap {
        id: controller
        main: Main
    }

    header: ScreenHeader {
        title: controller.title
        onBack: controller.back()
    }
}
