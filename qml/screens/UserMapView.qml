pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The map of recently located users under its header: the pins, the
// picture of a tapped pin, and the permission error button after a refusal.
Page {
    id: page

    objectName: "UserMap"
    Accessible.role: Accessible.Pane
    Accessible.name: "UserMap"

    UserMap {
        id: controller
        main: Main
        onGlideRequested: (longitude, latitude, scale, seconds) =>
                          map.glideTo(longitude, latitude, scale, seconds)
    }

    header: ScreenHeader {
        title: controller.title
        onBack: controller.back()
    }

    // The bottom 110 units stay free for the advertising banner; the map
    // is the window's height less 146 units.
    TileMapView {
        id: map
        objectName: "userMapView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.height - 146
        visible: controller.mapShown
        opacity: controller.mapOpacity
        tileUrlTemplate: controller.tileUrlTemplate
        cacheDirectory: controller.tileCacheDirectory
        userAgent: controller.userAgent
        minimumScale: controller.minimumScale
        maximumScale: controller.maximumScale
        mapScale: controller.initialScale
        Component.onCompleted: setCenter(controller.startLongitude, controller.startLatitude)
        onMarkerTapped: (markerId, markerData) =>
                        controller.onGeoMapMarkerTriggered(markerId, markerData)
        Accessible.role: Accessible.Graphic
        Accessible.name: controller.title

        Repeater {
            model: controller.markers
            delegate: MapPin {}
        }

        Label {
            objectName: "mapAttribution"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            z: 1
            padding: 3
            text: controller.attribution
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Style.attributionText
            background: Rectangle {
                color: Style.attributionBackground
            }
        }
    }

    Spinner {
        objectName: "mapSpinner"
        anchors.centerIn: parent
        visible: controller.loading
        running: visible
    }

    HeaderButton {
        objectName: "permissionErrorButton"
        anchors.centerIn: parent
        width: 96
        height: 96
        visible: controller.errorButtonShown
        iconSource: AssetPath.image("assets/images/error.png")
        Accessible.name: "Allow location"
        onClicked: controller.checkPermissions()
    }

    PicturePopupView {
        popupController: controller.popup
    }
}
