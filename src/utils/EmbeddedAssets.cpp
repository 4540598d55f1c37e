/*
 * Builds the resource URL of an embedded picture from its bare name.
 */
#include "EmbeddedAssets.h"

QUrl EmbeddedAssets::picture(const char* name) {
    return QUrl(QStringLiteral("qrc:/embedded/") + QLatin1String(name) + QStringLiteral(".png"));
}
