#pragma once

#include "QmlWindow.h"

class RoomChat;

// The room chat view alone in a phone-sized window, bound to `chat`.
struct RoomChatWindow : QmlWindow {
    explicit RoomChatWindow(RoomChat* chat);
};
