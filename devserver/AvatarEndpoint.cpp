/*
 * Draws a PNG for each request from the key in its path, with nothing cached or stored. The
 * handler turns both a missing ".png" and a key that png refuses into an empty array, which is
 * answered as 404.
 */
#include "AvatarEndpoint.h"

#include <QBuffer>
#include <QHttpServerRequest>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <array>

namespace {
constexpr std::array<QRgb, 8> grounds = {0xE57373, 0x64B5F6, 0x81C784, 0xFFB74D,
                                         0xBA68C8, 0x4DB6AC, 0xF06292, 0x7986CB};
} // namespace

void AvatarEndpoint::install(WebHost& host) {
    host.addHandler(
        "avatars/", WebHost::Method::Get, "image/png", [](const QHttpServerRequest& request) {
            // "/avatars/bot-1.png" splits into "", "avatars" and "bot-1.png", so section 2 is the
            // name. Further slashes stay in it and fail the pattern in png.
            const QString name = request.url().path().section(QLatin1Char('/'), 2);
            const QByteArray picture =
                name.endsWith(QLatin1String(".png")) ? png(name.chopped(4)) : QByteArray();
            if (picture.isEmpty())
                return WebHost::Reply{WebHost::Status::NotFound, "text/plain", "no such picture"};
            return WebHost::Reply{WebHost::Status::Ok, "image/png", picture};
        });
}

QByteArray AvatarEndpoint::png(const QString& key) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    if (!valid.match(key).hasMatch())
        return {};
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(grounds[qHash(key) % grounds.size()]));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawEllipse(QPointF(side / 2.0, side * 0.38), side * 0.18, side * 0.18);
    QPainterPath body;
    // With side 480 the body spans 297.6 to 537.6 downwards, so the picture's edge cuts it off
    // like a bust.
    body.addRoundedRect(QRectF(side * 0.2, side * 0.62, side * 0.6, side * 0.5), side * 0.2,
                        side * 0.2);
    painter.drawPath(body);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
