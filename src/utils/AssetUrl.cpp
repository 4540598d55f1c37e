#include "AssetUrl.h"

#include <QDir>

namespace AssetUrl {
QUrl of(const QString& relativePath) {
    // Only the app's own literal paths come here; anything that could climb
    // out of the asset folder is refused all the same.
    if (!relativePath.startsWith(QLatin1String("assets/")) ||
        relativePath.contains(QLatin1String("..")) || relativePath.contains(QLatin1Char('\\'))) {
        return {};
    }
    return QUrl::fromLocalFile(QDir(QStringLiteral(BRIZZOLAN_ASSET_ROOT)).filePath(relativePath));
}
} // namespace AssetUrl
