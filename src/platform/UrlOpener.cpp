/*
 * Passes an address to the desktop's handler; a failure is logged, not reported back.
 */
#include "UrlOpener.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUrlOpener, "brizzolan.urlopener")

void DesktopUrlOpener::open(const QUrl& url) {
    if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcUrlOpener) << "no handler opened" << url.toString();
    }
}
