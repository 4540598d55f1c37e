/*
 * Answers tile requests from three places in turn: the memory cache, the file in the tile folder,
 * and the renderer. The cache is used only on the host's thread, while files and drawing are left
 * to the workers, which post their result back.
 */
#include "TileEndpoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>

namespace {
// Two threads draw, so that a map's first view does not take the machine.
// Process-wide: a task never has to outlive the pool that runs it.
QThreadPool& workers() {
    // A child of the application object, which must therefore exist before the first tile is asked
    // for. The pool's destructor waits for running tasks.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}
} // namespace

TileEndpoint::TileEndpoint(const QString& folder)
    : m_folder(folder)
    , m_renderer(std::make_shared<const TileRenderer>()) {}

bool TileEndpoint::parse(const QString& name, int* z, int* x, int* y) {
    // The digit limits keep toInt() from overflowing. The range is checked afterwards: "3/8/0.png"
    // fits the pattern but is refused, as zoom 3 has columns 0 to 7.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) {
        return false;
    }
    *z = match.captured(1).toInt();
    *x = match.captured(2).toInt();
    *y = match.captured(3).toInt();
    return TileRenderer::isTile(*z, *x, *y);
}

void TileEndpoint::install(WebHost& host) {
    const auto self = shared_from_this();
    host.addAsyncHandler(QStringLiteral("tiles/"), WebHost::Method::Get, "image/png",
                         [self](const QHttpServerRequest& request, const WebHost::Answer& answer) {
                             self->serve(request, answer);
                         });
}

QString TileEndpoint::filePath(int z, int x, int y) const {
    return QStringLiteral("%1/%2/%3/%4.png").arg(m_folder).arg(z).arg(x).arg(y);
}

void TileEndpoint::serve(const QHttpServerRequest& request, const WebHost::Answer& answer) {
    int z = 0;
    int x = 0;
    int y = 0;
    // The path "/tiles/3/4/2.png" starts with an empty section, so section 2 onwards is
    // "3/4/2.png".
    const QString name = request.url().path().section(QLatin1Char('/'), 2);
    if (!parse(name, &z, &x, &y)) {
        answer({WebHost::Status::NotFound, "text/plain", "no such tile"});
        return;
    }
    if (const QByteArray* kept = m_memory.object(name)) {
        answer({WebHost::Status::Ok, "image/png", *kept});
        return;
    }
    // The worker reads or draws the tile; the answer goes back on the
    // host's thread, where the cache lives.
    const std::weak_ptr<TileEndpoint> weak = shared_from_this();
    const QString path = filePath(z, x, y);
    // The task shares the renderer but holds the endpoint weakly, so it can finish drawing after
    // the endpoint has gone.
    workers().start([weak, renderer = m_renderer, answer, name, path, z, x, y] {
        QByteArray png;
        QFile file(path);
        // A stored file is served as it is, so a change to the drawing shows only after the tile
        // folder is emptied.
        if (file.open(QIODevice::ReadOnly)) {
            png = file.readAll();
        } else {
            png = renderer->png(z, x, y);
            QDir().mkpath(QFileInfo(path).path());
            // QSaveFile puts the finished file in place at commit(), so another worker never reads
            // half a tile. If writing fails, the drawn tile is still sent.
            QSaveFile out(path);
            if (out.open(QIODevice::WriteOnly) && out.write(png) == png.size()) {
                out.commit();
            }
        }
        // Posted to the application object because the endpoint may no longer exist; the answer is
        // sent either way.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, answer, name, png] {
                if (const auto owner = weak.lock()) {
                    owner->m_memory.insert(name, new QByteArray(png), png.size());
                }
                answer({WebHost::Status::Ok, "image/png", png});
            },
            Qt::QueuedConnection);
    });
}
