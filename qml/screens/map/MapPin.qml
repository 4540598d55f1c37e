import QtQuick
import Brizzolan

// One user's pin on the map: 48 units, its tip on the user's place, a
// button named by the user's name. A pin without an image (a user of
// neither gender) shows nothing and stays out of reach.
MapMarker {
    id: pin

    required property string markerId
    required property string username
    required property string picurl
    required property string pinImage

    width: 48
    height: 48
    visible: pinImage !== ""
    markerData: ({ username: pin.username, picurl: pin.picurl })
    Accessible.role: Accessible.Button
    Accessible.name: username
    Accessible.onPressAction: pin.tap()

    Image {
        anchors.fill: parent
        source: AssetPath.image(pin.pinImage)
        sourceSize.width: 96
        sourceSize.height: 96
        Accessible.ignored: true
    }
    TapHandler {
        onTapped: pin.tap()
    }
}
