#include "AssetPath.h"

#include <QRegularExpression>

namespace {
bool isAssetPath(const QString& path) {
    // Names of letters, digits, '_' and '-' with one extension, in folders
    // under assets/: no "..", no empty or hidden parts, no scheme.
    static const QRegularExpression plain(
        QStringLiteral("^assets(/[A-Za-z0-9_-]+)*/[A-Za-z0-9_-]+\\.[A-Za-z0-9]+$"));
    return plain.match(path).hasMatch();
}
} // namespace

QUrl AssetPath::url(const QString& relativePath) {
    if (!isAssetPath(relativePath)) {
        return {};
    }
    return QUrl(QStringLiteral("qrc:/") + relativePath);
}

QUrl AssetPath::image(const QString& relativePath) {
    if (!isAssetPath(relativePath)) {
        return {};
    }
    return QUrl(QStringLiteral("image://asset/") + relativePath);
}

QString AssetPath::filePath(const QString& relativePath) {
    if (!isAssetPath(relativePath)) {
        return {};
    }
    return QStringLiteral(":/") + relativePath;
}
