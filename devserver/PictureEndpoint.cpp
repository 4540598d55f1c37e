/*
 * Takes uploaded pictures, checks them on worker threads and serves the accepted ones. An upload
 * passes from moderate() through isWholeJpeg() to store(), which keeps the bytes in m_store and
 * registers a GET handler for the new name. The set of handlers must follow the store: whatever
 * the store removes, here or in released(), loses its handler too. open() has to come before
 * install(), which serves the names the store has indexed.
 */
#include "PictureEndpoint.h"

#include "BoundedWorkers.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <QUrl>

namespace {
const QString picturesPath = QStringLiteral("pics/");
// Two decodes at once, each a picture of at most maxSide squared; a burst
// of uploads waits in a short queue and is refused past it.
constexpr int decodingThreads = 2;
constexpr int maxWaitingDecodes = 16;

WebHost::Reply busy() {
    return {WebHost::Status::ServiceUnavailable, "text/plain",
            "The server is busy, try again in a moment"};
}
} // namespace

PictureEndpoint::PictureEndpoint(const QString& folder, const QString& base,
                                 std::function<QSet<QString>()> heldNames, qint64 maxBytes)
    : m_store(folder, maxBytes)
    , m_base(base)
    , m_heldNames(std::move(heldNames))
    , m_workers(std::make_unique<BoundedWorkers>(decodingThreads, maxWaitingDecodes)) {}

// Defined here because the header only declares BoundedWorkers, and destroying the unique_ptr
// needs the complete type.
PictureEndpoint::~PictureEndpoint() = default;

QString PictureEndpoint::open() {
    return m_store.open();
}

void PictureEndpoint::install(WebHost& host) {
    // Must be set before the loop below, since serve() does nothing without a host.
    m_host = &host;
    host.addAsyncHandler("moderate.php", WebHost::Method::Post, "text/plain",
                         [self = shared_from_this()](const QHttpServerRequest& request,
                                                     const WebHost::Answer& answer) {
                             self->moderate(request.body(), answer);
                         });
    for (const QString& name : m_store.names())
        serve(name);
    host.addHandler(picturesPath + QStringLiteral("guest.png"), WebHost::Method::Get, "image/png",
                    [](const QHttpServerRequest&) {
                        QFile file(QStringLiteral(":/devserver/guest.png"));
                        file.open(QIODevice::ReadOnly);
                        return WebHost::Reply{WebHost::Status::Ok, "image/png", file.readAll()};
                    });
}

void PictureEndpoint::released(const QString& url) {
    const QString name = nameOf(url);
    // The handler goes only when the store really removed the file; a picture another account
    // still shows keeps both.
    if (!name.isEmpty() && m_store.release(name, m_heldNames()) && m_host)
        m_host->removeHandler(picturesPath + name);
}

bool PictureEndpoint::isWholeJpeg(const QByteArray& bytes) {
    // Cheap test of the JPEG start and end markers, which turns away other formats and cut-off
    // uploads before any decoding.
    if (!bytes.startsWith("\xFF\xD8\xFF") || !bytes.endsWith("\xFF\xD9")) {
        return false;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    // The size comes from the picture's header, so an oversized picture is refused before memory
    // for its pixels is needed. 4096 by 4096 passes, 4097 by 10 does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide) {
        return false;
    }
    return !reader.read().isNull();
}

void PictureEndpoint::moderate(const QByteArray& body, const WebHost::Answer& answer) {
    const bool queued = m_workers->run<bool>(
        [body] { return isWholeJpeg(body); },
        [weak = weak_from_this(), body, answer](bool whole) {
            // The weak pointer keeps a waiting check from prolonging the endpoint's life; a result
            // that comes after its end is dropped.
            const auto self = weak.lock();
            if (!self)
                return;
            if (!whole)
                return answer({WebHost::Status::Ok, "text/plain", "validpic=0"});
            self->store(body, answer);
        });
    if (!queued)
        answer(busy());
}

void PictureEndpoint::store(const QByteArray& body, const WebHost::Answer& answer) {
    const std::optional<PictureStore::Kept> kept = m_store.keep(body, m_heldNames());
    if (!kept)
        return answer(
            {WebHost::Status::InternalServerError, "text/plain", "cannot store the picture"});
    // Done before looking at full, because keep() may have removed pictures and still found too
    // little room.
    if (m_host) {
        for (const QString& name : kept->removed)
            m_host->removeHandler(picturesPath + name);
    }
    if (kept->full) {
        qWarning() << "picture store full of pictures accounts show";
        return answer(busy());
    }
    serve(kept->name);
    // The answer is form-encoded, so the base is escaped except for its slashes and colons. The
    // name is only hex digits and ".jpg" and needs no escaping.
    answer({WebHost::Status::Ok, "text/plain",
            "validpic=1&base=" + QUrl::toPercentEncoding(m_base, "/:") +
                "&filename=" + kept->name.toLatin1()});
}

void PictureEndpoint::serve(const QString& name) {
    if (!m_host)
        return;
    m_host->addHandler(
        picturesPath + name, WebHost::Method::Get, "image/jpeg",
        [path = m_store.path(name)](const QHttpServerRequest&) {
            // Opened anew for each request, so no picture stays in memory between requests.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                return WebHost::Reply{WebHost::Status::NotFound, "text/plain", "not found"};
            }
            return WebHost::Reply{WebHost::Status::Ok, "image/jpeg", file.readAll()};
        });
}

QString PictureEndpoint::nameOf(const QString& url) const {
    const QString prefix = QStringLiteral("http://") + m_base + QLatin1Char('/');
    if (!url.startsWith(prefix))
        return {};
    const QString name = url.mid(prefix.size());
    return PictureStore::isStoredName(name) ? name : QString();
}
