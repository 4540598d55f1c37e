pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The top users: the girls' or the boys' list under the header, the gender
// switch on its right; a row opens the user's picture.
Page {
    id: page

    objectName: "LikesScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "LikesScreen"

    LikesScreen {
        id: controller
        main: Main
    }

    header: ScreenHeader {
        title: controller.title
        onBack: controller.back()

        HeaderButton {
            objectName: "genderSwitch"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            iconSource: AssetPath.image(controller.showingBoys ? "assets/images/female.png"
                                                             : "assets/images/male.png")
            Accessible.name: controller.showingBoys ? "Girls" : "Boys"
            onClicked: controller.switchGender()
        }
    }

    ListView {
        id: list
        objectName: "topUsersList"
        anchors.fill: parent
        // The advertising banner's place.
        anchors.bottomMargin: 110
        clip: true
        model: controller.topUsers
        currentIndex: controller.selectedRow
        Accessible.role: Accessible.List
        Accessible.name: controller.title
        delegate: TopUserRenderer {
            width: list.width
            highlighted: ListView.isCurrentItem
            onClicked: controller.listHandler(index)
        }
    }

    Spinner {
        objectName: "topUsersSpinner"
        anchors.centerIn: parent
        visible: controller.loading
        running: visible
        color: controller.spinnerColor
    }

    PicturePopupView {
        popupController: controller.popup
        resizedHeightLoss: 36
    }
}
