#pragma once

#include "QmlMessagesFail.h"

#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <memory>

class QQuickItem;
class QQuickWindow;

// A piece of QML that makes a Window, with the app's module imported and
// its controls in the app's style. The window is null, and `error` says
// why, when it did not load. Any QML warning or error fails the test.
//
//     QmlWindow ui("Window { visible: true; RoomChangeCover { anchors.fill: parent } }");
struct QmlWindow {
    QmlMessagesFail qmlGuard;
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    QString error;

    explicit QmlWindow(const QString& qml, const QVariantMap& properties = {});

    // The item of that object name anywhere in the window; null when none.
    QQuickItem* named(const QString& name) const;
};
