#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The files shipped with the app, addressed by their relative paths
// ("assets/images/bg2.png", "assets/flags/" + code + ".png"). They are
// compiled into the resources under the same paths, so one binary carries
// them and tests find them without an install step.
class AssetPath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The resource URL of a shipped file; empty for anything that is not a
    // plain path under "assets/" (parts of it come from servers, such as a
    // country code, and must not reach other files).
    Q_INVOKABLE static QUrl url(const QString& relativePath);
    // The same picture for an Image: "image://asset/assets/...", or empty
    // (AssetImageProvider).
    Q_INVOKABLE static QUrl image(const QString& relativePath);
    // The same file for QFile and QImage: ":/assets/...", or empty.
    static QString filePath(const QString& relativePath);
};
