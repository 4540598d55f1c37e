#include "PictureEndpoint.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

namespace {
const QString picturesPath = QStringLiteral("pics/");
// Only names this endpoint makes are served from the folder.
const QRegularExpression storedName(QStringLiteral("^[0-9a-f]{32}\\.jpg$"));
} // namespace

PictureEndpoint::PictureEndpoint(const QString& folder, const QString& base)
    : m_folder(folder)
    , m_base(base) {}

QString PictureEndpoint::open() const {
    if (!QDir().mkpath(m_folder)) {
        return QStringLiteral("cannot create the picture folder ") + m_folder;
    }
    return {};
}

void PictureEndpoint::install(WebHost& host) const {
    host.addAsyncHandler("moderate.php", WebHost::Method::Post, "text/plain",
                         [endpoint = *this, host = QPointer<WebHost>(&host)](
                             const QHttpServerRequest& request, const WebHost::Answer& answer) {
                             const auto [reply, stored] = endpoint.moderate(request.body());
                             if (stored.isEmpty()) {
                                 answer(reply);
                                 return;
                             }
                             // The picture's route is added, and only then the answer naming
                             // it sent, once this handler has returned: the host's table of
                             // routes must not change under the handler it runs.
                             QTimer::singleShot(0, host, [endpoint, host, stored, reply, answer] {
                                 endpoint.serve(*host, stored);
                                 answer(reply);
                             });
                         });
    const QStringList stored = QDir(m_folder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    for (const QString& name : stored) {
        if (storedName.match(name).hasMatch()) {
            serve(host, name);
        }
    }
}

bool PictureEndpoint::isWholeJpeg(const QByteArray& bytes) {
    if (!bytes.startsWith("\xFF\xD8\xFF") || !bytes.endsWith("\xFF\xD9")) {
        return false;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide) {
        return false;
    }
    return !reader.read().isNull();
}

PictureEndpoint::Moderation PictureEndpoint::moderate(const QByteArray& body) const {
    if (!isWholeJpeg(body)) {
        return {{WebHost::Status::Ok, "text/plain", "validpic=0"}, {}};
    }
    const QString name = freshName();
    QFile file(m_folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::NewOnly) || file.write(body) != body.size() || !file.flush()) {
        return {{WebHost::Status::InternalServerError, "text/plain", "cannot store the picture"},
                {}};
    }
    return {{WebHost::Status::Ok, "text/plain",
             "validpic=1&base=" + QUrl::toPercentEncoding(m_base, "/:") +
                 "&filename=" + name.toLatin1()},
            name};
}

void PictureEndpoint::serve(WebHost& host, const QString& name) const {
    host.addHandler(
        picturesPath + name, WebHost::Method::Get, "image/jpeg",
        [path = m_folder + QLatin1Char('/') + name](const QHttpServerRequest&) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                return WebHost::Reply{WebHost::Status::NotFound, "text/plain", "not found"};
            }
            return WebHost::Reply{WebHost::Status::Ok, "image/jpeg", file.readAll()};
        });
}

QString PictureEndpoint::freshName() {
    QRandomGenerator* random = QRandomGenerator::system();
    return QString::asprintf("%016llx%016llx.jpg", qulonglong(random->generate64()),
                             qulonglong(random->generate64()));
}
