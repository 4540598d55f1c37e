import QtQuick
import QtQuick.Controls
import Brizzolan

// The bold dark title at the top of a pop-up or panel.
Label {
    textFormat: Text.PlainText
    font.bold: true
    font.pixelSize: Style.popupTitleSize
    color: Style.panelText
}
