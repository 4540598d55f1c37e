import QtQuick
import Brizzolan

// The house banner, centred in the strip every screen keeps free at the
// bottom. It takes no touch from what lies beside it.
Image {
    id: banner

    required property HouseAdService ads

    width: Style.bannerWidth
    height: Style.bannerHeight
    visible: ads.bannerVisible
    source: ads.bannerPicture
    sourceSize.width: Style.bannerWidth * 2
    sourceSize.height: Style.bannerHeight * 2
    fillMode: Image.PreserveAspectFit
    Accessible.role: Accessible.Graphic
    Accessible.name: "Advertisement"
}
