#pragma once

#include "QmlMessagesFail.h"

#include <QQmlEngine>
#include <QString>

#include <memory>

class QQuickWindow;
class RoomChat;

// The room chat view alone in a phone-sized window, bound to `chat`. The
// window is null, and `error` says why, when the view did not load. Any
// QML warning or error fails the test.
struct RoomChatWindow {
    QmlMessagesFail qmlGuard;
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    QString error;

    explicit RoomChatWindow(RoomChat* chat);
};
