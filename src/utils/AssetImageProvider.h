#pragma once

#include <QMutex>
#include <QQuickImageProvider>

#include <future>
#include <map>

class QQmlEngine;

// Serves the shipped pictures to QML as "image://asset/assets/..."
// (AssetPath::image()), each decoded by the reader of its own format. An
// Image with a file or resource source makes Qt Quick load every image
// format plugin it has (twenty libraries on a desktop) before the first
// such picture is shown; the shipped pictures need none of them.
class AssetImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "asset";

    AssetImageProvider();
    ~AssetImageProvider() override;

    // Adds a provider to the engine, which then owns it.
    static AssetImageProvider* install(QQmlEngine* engine);

    // A size asked for scales the picture down to fit it, keeping its
    // shape (one side given: that side); never up.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Starts decoding a picture, at its own size, on a thread of its own,
    // so that a screen built while the window loads finds it ready: the
    // next request for it takes it.
    void prefetch(const QString& id);
    // Frees the prefetched pictures nobody asked for.
    void dropPrefetched();

private:
    QMutex m_mutex;
    std::map<QString, std::future<QImage>> m_prefetched;
};
