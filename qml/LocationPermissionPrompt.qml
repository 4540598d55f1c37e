import QtQuick
import Brizzolan

// The desktop's own location permission prompt: a grant holds for the run.
PermissionPrompt {
    required property InAppLocationPermission permission

    name: "location"
    question: "Allow Brizzolan to use this device's location?"
    pending: permission.pending
    onAnswered: allow => permission.answer(allow)
}
