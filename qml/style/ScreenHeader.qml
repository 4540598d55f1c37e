import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brizzolan

// The header of a screen that goes back where it came from: the back arrow
// on the left, the title in the middle.
ToolBar {
    id: header

    property string title

    signal back()

    height: Style.headerHeight
    Material.background: Style.screenBackground

    HeaderButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        iconSource: AssetPath.image("assets/images/backarrow.png")
        mirrorsIcon: true
        Accessible.name: "Back"
        onClicked: header.back()
    }

    // Titles can be user names: plain text, never markup.
    Label {
        objectName: "screenTitle"
        anchors.centerIn: parent
        width: parent.width - 2 * (36 + 12)
        text: header.title
        textFormat: Text.PlainText
        color: Style.screenTitleText
        font.bold: true
        font.pixelSize: 18
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
}
