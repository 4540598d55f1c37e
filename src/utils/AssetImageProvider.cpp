#include "AssetImageProvider.h"

#include "AssetPath.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcAssetImages, "brizzolan.assets")

AssetImageProvider::AssetImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

void AssetImageProvider::install(QQmlEngine* engine) {
    engine->addImageProvider(QString::fromLatin1(providerId), new AssetImageProvider);
}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    const QString file = AssetPath::filePath(id);
    if (file.isEmpty()) {
        qCWarning(lcAssetImages) << "not a shipped picture:" << id;
        return {};
    }
    QImageReader reader(file, QFileInfo(file).suffix().toLatin1());
    // Asking every plugin whether it knows the bytes would load them all.
    reader.setAutoDetectImageFormat(false);
    const QSize original = reader.size();
    if (original.isValid() && (requestedSize.width() > 0 || requestedSize.height() > 0)) {
        const QSize box(requestedSize.width() > 0 ? requestedSize.width() : original.width(),
                        requestedSize.height() > 0 ? requestedSize.height() : original.height());
        const QSize fitted = original.scaled(box, Qt::KeepAspectRatio);
        if (fitted.width() < original.width()) {
            reader.setScaledSize(fitted);
        }
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcAssetImages) << "cannot read" << id << reader.errorString();
    }
    if (size) {
        *size = image.size();
    }
    return image;
}
