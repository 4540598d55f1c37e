/*
 * Compiles a piece of QML with the app's module in reach and keeps the object it creates in
 * `root`; `window` is the same object seen as a window. named() searches below that root.
 */
#include "QmlWindow.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

QmlWindow::QmlWindow(const QString& qml, const QVariantMap& properties) {
    // The app's style, which must be chosen before any control loads.
    if (QQuickStyle::name() != QLatin1String("Material")) {
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    engine.addImportPath("qrc:/qt/qml");
    QQmlComponent component(&engine);
    component.setData(("import QtQuick\nimport Brizzolan\n" + qml).toUtf8(), QUrl());
    root.reset(component.createWithInitialProperties(properties));
    window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        error = component.errorString();
    }
}

QQuickItem* QmlWindow::named(const QString& name) const {
    return root ? root->findChild<QQuickItem*>(name) : nullptr;
}
