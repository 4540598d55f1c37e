import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Title of a sign-in panel with an optional close button at its right.
RowLayout {
    id: header

    property string title
    property bool closable: false
    property url closeIcon

    signal closeClicked

    spacing: 8

    Label {
        text: header.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: "Roboto"
        font.bold: true
        font.pixelSize: 20
        color: "#3C3C3C"
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.leftMargin: header.closable ? 40 : 0
    }
    AbstractButton {
        objectName: "closeButton"
        visible: header.closable
        implicitWidth: 32
        implicitHeight: 32
        Accessible.role: Accessible.Button
        Accessible.name: "Close"
        contentItem: Image {
            source: header.closeIcon
            sourceSize: Qt.size(24, 24)
            fillMode: Image.PreserveAspectFit
        }
        background: null
        onClicked: header.closeClicked()
    }
}
