import QtQuick
import QtQuick.Controls

// Filled in as the screen is built; for now the navigator can show it.
Page {
    objectName: "LoginScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "LoginScreen"
}
