import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brizzolan

// The home screen's header: map button, room title, top users button.
ToolBar {
    id: header

    required property HomeScreen screen

    height: Style.headerHeight
    Material.background: Style.screenBackground
    // The software scene graph draws no shadow, and the shadow's layer
    // hid the bar's own colour there while it drew the header anew in
    // every frame the chat scrolled.
    Material.elevation: GraphicsInfo.api === GraphicsInfo.Software ? 0 : 4

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6

        HeaderButton {
            objectName: "mapButton"
            iconSource: AssetPath.image("assets/images/map_icon.png")
            Accessible.name: "Map"
            onClicked: header.screen.openMap()
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            // Room names come from the server: plain text, never markup.
            Label {
                objectName: "roomTitle"
                Layout.fillWidth: true
                text: header.screen.roomTitle
                textFormat: Text.PlainText
                color: header.screen.roomTitleColor
                font.bold: true
                font.pixelSize: 18
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
            // The screen's own title shows only while it says something the
            // room title does not ("Connecting...").
            Label {
                objectName: "screenTitle"
                Layout.fillWidth: true
                visible: text !== "" && text !== header.screen.roomNameTitle
                text: header.screen.screenTitle
                textFormat: Text.PlainText
                color: Style.homeTitleText
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }

        HeaderButton {
            objectName: "topUsersButton"
            iconSource: AssetPath.image("assets/images/like_top.png")
            Accessible.name: "Top users"
            onClicked: header.screen.openTopUsers()
        }
    }
}
