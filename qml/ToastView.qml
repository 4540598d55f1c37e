import QtQuick
import QtQuick.Controls
import Brizzolan

// A brief notice at the bottom of the screen that fades in and out; it
// never takes a touch from what lies under it.
Item {
    id: toast

    property string message
    property bool shown: false

    height: box.height
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: 250; easing.type: Easing.InOutQuad }
    }

    Rectangle {
        id: box

        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(label.implicitWidth + 40, toast.width)
        height: label.implicitHeight + 24
        radius: height / 2
        color: Style.toastBackground

        Label {
            id: label

            anchors.centerIn: parent
            width: Math.min(implicitWidth, toast.width - 40)
            text: toast.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            color: Style.skinText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
