pragma Singleton

import QtQuick

// The look the screens share: every colour and common size a view uses,
// named for what it shows. The font family is the window's, so views only
// set sizes and weights.
QtObject {
    // Sizes
    readonly property int headerHeight: 56
    readonly property int controlHeight: 44
    readonly property int popupTitleSize: 20
    // The large advert banner, and the strip at the bottom of every screen
    // that stays free for it.
    readonly property int bannerWidth: 320
    readonly property int bannerHeight: 100
    readonly property int bannerStrip: 110
    // A chat line wraps at this width; an author's line starts after the
    // ignore cross.
    readonly property int chatLineWidth: 320
    readonly property int chatLineIndent: 20

    // Surfaces
    readonly property color screenBackground: "#FFFFFF"
    readonly property color panelBackground: "#F9F9F9"
    readonly property color popupFieldBackground: "#F0F0F5"
    readonly property color inputBackground: "#F8FBFC"
    readonly property color pmPanelBackground: "#F2F2F2"
    readonly property color pmFieldBackground: "#FFFFFF"
    readonly property color modalOverlay: "#000000"
    readonly property color softModalOverlay: "#333333"
    readonly property color toastBackground: "#DD333333"
    readonly property color videoBackground: "#000000"
    readonly property color interstitialBackground: "#000000"
    readonly property color statisticsBackground: "#AA000000"
    readonly property color roomChangeVeil: Qt.rgba(1, 1, 1, 0.5)
    // A rounded box given no colour shows red, so the omission is seen.
    readonly property color roundedDefault: "#FF0000"

    // Text
    readonly property color panelText: "#3C3C3C"
    readonly property color popupFieldPrompt: "#9A9AA0"
    readonly property color inputPrompt: "#B6B6B6"
    readonly property color searchText: "#444444"
    readonly property color screenTitleText: "#333333"
    readonly property color homeTitleText: "#777777"
    readonly property color errorText: "#FF0000"
    readonly property color chatText: "#000000"
    readonly property color skinText: "#FFFFFF"
    readonly property color videoText: "#FFFFFF"
    readonly property color likesText: "#018337"
    readonly property color link: "#0099FF"
    readonly property color focusFrame: "#0099FF"
    readonly property color pmText: "#0000FF"

    // List rows
    readonly property color rowBackground: "#FFFFFF"
    readonly property color rowPressed: "#DDDDDD"
    readonly property color rowSelected: "#EEEEEE"
    readonly property color topUserPressed: "#EEF8FF"

    // Spinners
    readonly property color startupSpinner: "#86BCE0"
    readonly property color signInSpinner: "#0099FF"
    readonly property color listsSpinner: "#E6E6E6"
    readonly property color roomChangeSpinner: "#00BCD4"
    readonly property color pictureSpinner: "#FFFFFF"

    // Picture pop-up and map
    readonly property color pictureName: "#FFFFFF"
    readonly property color pictureNameGlow: "#303030"
    readonly property color attributionBackground: "#B3FFFFFF"
    readonly property color attributionText: "#333333"

    // Button skins, each with its pressed shade where the look gives one
    readonly property color acceptSkin: "#089535"
    readonly property color acceptPressed: "#08762D"
    readonly property color declineSkin: "#C30511"
    readonly property color declinePressed: "#A20511"
    readonly property color refuseSkin: "#8C8C8C"
    readonly property color cancelSkin: "#9C9C9C"
    readonly property color cancelPressed: "#7D7D7D"
    readonly property color signInSkin: "#0099FF"
    readonly property color signInPressed: "#007ACC"
    readonly property color retrySkin: "#FF9900"
    readonly property color retryPressed: "#E68A00"
    readonly property color mailSkin: "#1A9FE0"
    readonly property color topUsersSkin: "#E8505B"
    readonly property color settingsSkin: "#F0F0F0"
    readonly property color settingsPressed: "#DCDCDC"
    readonly property color pictureButton: "#B3FFFFFF"
    readonly property color pictureButtonPressed: "#E6FFFFFF"
    readonly property color sendPMSkin: "#0099FF"
    readonly property color sendPMPressed: "#33ADFF"
    readonly property color reportSkin: "#E53935"
    readonly property color reportPressed: "#C62828"

    // Settings controls
    readonly property color swatchBorder: "#9C9C9C"
    readonly property color swatchPressedBorder: "#333333"
    readonly property color colorPickerBackground: "#FFFFFF"
    readonly property color colorPickerBorder: "#CCCCCC"
    readonly property color switchTrackOn: "#4DC9D9"
    readonly property color switchTrackOff: "#BDBDBD"
    readonly property color switchKnobOn: "#00A5BD"
    readonly property color switchKnobOff: "#FFFFFF"
    readonly property color switchKnobBorder: "#9E9E9E"
}
