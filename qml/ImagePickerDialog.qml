import QtQuick
import QtQuick.Dialogs
import Brizzolan

// The desktop gallery: a file dialog for pictures, open while the picker
// asks for one.
FileDialog {
    id: dialog

    required property DesktopImagePicker picker

    objectName: "imagePickerDialog"
    title: "Choose a picture"
    fileMode: FileDialog.OpenFile
    nameFilters: picker.nameFilters
    currentFolder: picker.startFolder
    visible: picker.browsing
    onAccepted: picker.fileChosen(selectedFile)
    onRejected: picker.browseCancelled()
}
