/*
 * Hands `chat` over as an initial property, because a required property must have its value when
 * the window is created.
 */
#include "RoomChatWindow.h"

#include "RoomChat.h"

RoomChatWindow::RoomChatWindow(RoomChat* chat)
    : QmlWindow("Window { id: w; width: 360; height: 640; visible: true\n"
                "  required property RoomChat chat\n"
                "  RoomChatView { anchors.fill: parent; chat: w.chat } }",
                {{"chat", QVariant::fromValue(chat)}}) {}
