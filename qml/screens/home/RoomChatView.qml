pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The chat tab: the room's lines above, the input and the send button along
// the bottom, over the home screen's background. RoomChat holds the text
// and the rules; this only shows them.
Item {
    id: view

    required property RoomChat chat

    ListView {
        id: list
        objectName: "chatList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        // The open player's video takes the top of the area.
        anchors.topMargin: view.chat.playerOpen ? 270 : 0
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 50
        clip: true
        spacing: 2
        model: view.chat.model
        // Rows that scroll out are given the next lines instead of being
        // made anew for each.
        reuseItems: true
        // No current row: its highlight would chase the top row as the
        // oldest lines are trimmed, an animation of frames of its own.
        currentIndex: -1
        onContentYChanged: listRepaint.update()
        delegate: ChatRow {
            id: chatRow
            width: ListView.view.width
            textSize: view.chat.textSize
            onIgnoreClicked: list.ignore(chatRow)
        }

        function ignore(row: ChatRow) {
            view.chat.model.ignoreClicked(list.indexAt(row.x, row.y))
        }

        // The crosses of all rows share one handler for taps, one for keys
        // and one focus ring, rather than one of each in every row.
        TapHandler {
            onTapped: eventPoint => {
                const at = eventPoint.position
                const row = list.itemAt(at.x + list.contentX, at.y + list.contentY) as ChatRow
                if (!row)
                    return
                const inRow = list.mapToItem(row, at.x, at.y)
                if (row.crossContains(inRow.x, inRow.y))
                    list.ignore(row)
            }
        }

        // The cross of one of these rows that has the keyboard focus, if any.
        readonly property Item focusedCross: {
            const item = Window.activeFocusItem
            return item && item.objectName === "ignoreButton" && item.parent
                && item.parent.parent === list.contentItem ? item : null
        }

        function pressFocusedCross(event: KeyEvent) {
            event.accepted = list.focusedCross !== null
            if (event.accepted)
                list.ignore(list.focusedCross.parent as ChatRow)
        }

        Keys.onSpacePressed: event => list.pressFocusedCross(event)
        Keys.onReturnPressed: event => list.pressFocusedCross(event)
        Keys.onEnterPressed: event => list.pressFocusedCross(event)

        FocusFrame {
            parent: list.focusedCross ?? list
        }

        NumberAnimation {
            id: scrollToEnd
            target: list
            property: "contentY"
            duration: 500
            easing.type: Easing.OutQuad
        }

        // A burst's lines are jumped to, so that the newest is on screen
        // in the frame that adds it (RoomChat says which).
        function scrollDown(glide: bool) {
            list.forceLayout()
            const end = Math.max(list.originY, list.originY + list.contentHeight - list.height)
            scrollToEnd.stop()
            if (!glide) {
                list.contentY = end
                return
            }
            scrollToEnd.to = end
            scrollToEnd.start()
        }
    }

    // A scroll redraws the rows' side of the list as one rectangle
    // (software scene graph).
    WholeRepaint {
        id: listRepaint
        anchors.left: list.left
        anchors.top: list.top
        anchors.bottom: list.bottom
        width: Math.min(list.width, Style.chatLineIndent + Style.chatLineWidth)
    }

    // Lines are added at once after a quiet spell, a burst's once a refresh.
    NextFrame {
        id: nextFrame
        Component.onCompleted: view.chat.showOnFramesOf(nextFrame)
    }

    Connections {
        target: view.chat
        // At most once a frame: RoomChat adds a burst's lines together.
        function onScrollToEndRequested(glide: bool) { list.scrollDown(glide) }
    }

    TextField {
        id: input
        objectName: "chatInput"
        anchors.left: parent.left
        anchors.right: sendButton.left
        anchors.bottom: parent.bottom
        anchors.rightMargin: 4
        height: 45
        focus: true
        text: view.chat.inputText
        onTextEdited: view.chat.inputText = text
        onAccepted: view.chat.sendMessage(text)
        validator: view.chat.inputValidator
        maximumLength: view.chat.inputMaxLength
        placeholderText: view.chat.prompt
        placeholderTextColor: Style.inputPrompt
        font.bold: true
        font.pixelSize: 18
        color: view.chat.textColor
        leftPadding: 12
        rightPadding: 12
        Accessible.name: placeholderText
        background: RoundedBackground {
            color: Style.inputBackground
        }
    }

    // The prompt is smaller than the typed text.
    Binding {
        target: input
        property: "font.pixelSize"
        value: 16
        when: input.text.length === 0
    }

    Image {
        id: sendButton
        objectName: "sendButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 1
        width: 43
        height: 43
        source: EmbeddedAssets.sendButtonTexture
        Accessible.role: Accessible.Button
        Accessible.name: "Send"
        activeFocusOnTab: true
        Keys.onSpacePressed: view.chat.sendMessage(input.text)
        Keys.onReturnPressed: view.chat.sendMessage(input.text)
        Keys.onEnterPressed: view.chat.sendMessage(input.text)

        // A tap here leaves the keyboard focus in the input.
        TapHandler {
            onTapped: view.chat.sendMessage(input.text)
        }

        FocusFrame {}
    }
}
