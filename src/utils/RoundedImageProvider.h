#pragma once

#include <QHash>
#include <QMutex>
#include <QQuickImageProvider>

class QQmlEngine;

// Serves the tinted rounded box to QML as "image://rounded/RRGGBB" (an empty
// id gives the default red). One image per colour: every control of that
// colour shares it, and with it one texture.
class RoundedImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "rounded";

    RoundedImageProvider();

    // Adds a provider to the engine, which then owns it.
    static void install(QQmlEngine* engine);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QMutex m_mutex;
    QHash<quint32, QImage> m_cache;
};
