pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The user's own screen: picture and likes, the buttons to other screens
// and to sharing, the text colour, four preferences, save and logout. The
// bottom 110 units stay free for the advertising banner.
Page {
    id: page

    objectName: "SettingsScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "SettingsScreen"

    SettingsScreen {
        id: controller
        main: Main
    }

    // Every way out says so first; the picker is not ours from then on.
    Connections {
        target: controller
        function onLeaving() { pictureBlock.stopListening() }
    }

    header: ScreenHeader {
        title: controller.title
        onBack: controller.back()
    }

    Flickable {
        id: content

        objectName: "settingsContent"
        anchors.fill: parent
        anchors.bottomMargin: 110
        clip: true
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        // Always in sight while there is more below, so the last buttons
        // are found on a short window.
        ScrollBar.vertical: ScrollBar {
            objectName: "settingsScrollBar"
            policy: content.contentHeight > content.height ? ScrollBar.AlwaysOn
                                                            : ScrollBar.AlwaysOff
        }

        Column {
            id: column

            y: 16
            width: Math.min(content.width - 40, 420)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            Item {
                id: pictureArea

                objectName: "pictureArea"
                width: 300
                height: 300
                anchors.horizontalCenter: parent.horizontalCenter

                ProfilePictureBlock {
                    id: pictureBlock
                    anchors.fill: parent
                }

                LikeBadge {
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: -8
                    anchors.rightMargin: -8
                    z: 1
                    count: controller.likes
                }
            }

            SettingsButton {
                objectName: "top100Button"
                text: " " + (Main.texts.top100 ?? "")
                iconSource: AssetPath.image("assets/images/likewhite.png")
                skinColor: Style.topUsersSkin
                textColor: Style.skinText
                onClicked: controller.goLikes()
            }
            SettingsButton {
                objectName: "mapButton"
                text: " " + (Main.texts.activeUsers ?? "")
                iconSource: AssetPath.image("assets/images/pin.png")
                onClicked: controller.goMap()
            }
            SettingsButton {
                objectName: "shareButton"
                text: " " + (Main.texts.shareText2 ?? "")
                iconSource: AssetPath.image("assets/images/share.png")
                onClicked: controller.share()
            }
            SettingsButton {
                id: colorButton

                objectName: "fontColorButton"
                visible: controller.signedIn
                text: " " + (Main.texts.fontColor ?? "")
                iconSource: AssetPath.image("assets/images/color.png")
                swatch: controller.textColor
                onClicked: controller.openColorPicker()

                ColorPicker {
                    y: colorButton.height + 4
                    x: (colorButton.width - width) / 2
                    shown: controller.colorPickerOpen
                    colors: controller.palette
                    onPicked: index => controller.pickColor(index)
                    onDismissed: controller.closeColorPicker()
                }
            }

            SettingSwitch {
                objectName: "privateMessagesSwitch"
                text: Main.texts.allowPM ?? ""
                checked: controller.acceptPrivateMessages
                onToggled: controller.acceptPrivateMessages = checked
            }
            SettingSwitch {
                objectName: "callsSwitch"
                text: Main.texts.allowCalls ?? ""
                checked: controller.acceptCalls
                onToggled: controller.acceptCalls = checked
            }
            SettingSwitch {
                objectName: "soundsSwitch"
                text: Main.texts.allowSounds ?? ""
                checked: controller.soundsOn
                onToggled: controller.soundsOn = checked
            }
            SettingSwitch {
                objectName: "flagsSwitch"
                text: Main.texts.showFlags ?? ""
                checked: controller.showFlags
                onToggled: controller.showFlags = checked
            }

            SettingsButton {
                objectName: "saveButton"
                text: " " + (Main.texts.saveChanges ?? "")
                iconSource: AssetPath.image("assets/images/save.png")
                onClicked: controller.saveProfile()
            }
            SettingsButton {
                objectName: "logOutButton"
                text: controller.logOutLabel
                iconSource: AssetPath.image("assets/images/user.png")
                onClicked: controller.logOut()
            }
        }
    }
}
