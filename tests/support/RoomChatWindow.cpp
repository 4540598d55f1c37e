#include "RoomChatWindow.h"

#include "RoomChat.h"
#include "RoundedImageProvider.h"

#include <QQmlComponent>
#include <QQuickWindow>

RoomChatWindow::RoomChatWindow(RoomChat* chat) {
    engine.addImportPath("qrc:/qt/qml");
    RoundedImageProvider::install(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Brizzolan\n"
                      "Window { width: 360; height: 640; visible: true\n"
                      "  property alias chat: view.chat\n"
                      "  RoomChatView { id: view; anchors.fill: parent } }",
                      QUrl());
    root.reset(component.createWithInitialProperties({{"chat", QVariant::fromValue(chat)}}));
    window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        error = component.errorString();
    }
}
