#include "UserPicture.h"

#include "AssetPath.h"

namespace UserPicture {
QUrl source(const QString& picURL) {
    const QUrl url(picURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        return url;
    }
    return AssetPath::url(QString::fromLatin1(guestPicture));
}
} // namespace UserPicture
