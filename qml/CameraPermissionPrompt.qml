import QtQuick
import Brizzolan

// The desktop's own camera and microphone permission prompt: asked once
// in a run, answered by the user.
PermissionPrompt {
    required property InAppCameraPermission permission

    name: "camera"
    question: "Allow Brizzolan to use the camera and the microphone?"
    pending: permission.pending
    onAnswered: allow => permission.answer(allow)
}
