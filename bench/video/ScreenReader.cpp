#include "ScreenReader.h"

#include "TestPattern.h"

#include <QDateTime>
#include <QImage>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// The time code fills the picture's bottom tenth; reading a little more
// than that keeps each look cheap enough to take every few milliseconds.
constexpr double timeCodeBand = 0.12;
constexpr int pollMs = 5;
} // namespace

ScreenReader::ScreenReader(const QString& display, QRect region)
    : m_region(region) {
    xcb_connection_t* connection = xcb_connect(qPrintable(display), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(pollMs);
}

ScreenReader::~ScreenReader() {
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

QImage ScreenReader::grab() const {
    return read(m_region.height());
}

// The region's bottom `height` rows in a picture of the region's full size
// (the rest black), so the time code's blocks sit where the reader looks.
QImage ScreenReader::read(int height) const {
    if (!m_connection) {
        return {};
    }
    const int top = m_region.height() - height;
    const auto cookie =
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(m_region.x()),
                      qint16(m_region.y() + top), quint16(m_region.width()), quint16(height), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookie, nullptr);
    if (!reply) {
        return {};
    }
    QImage picture(m_region.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    // A 24-bit screen comes as 32 bits a pixel, blue first, rows unpadded.
    const int rowBytes = m_region.width() * 4;
    if (reply->depth == 24 && xcb_get_image_data_length(reply) >= rowBytes * height) {
        const uint8_t* data = xcb_get_image_data(reply);
        for (int y = 0; y < height; ++y) {
            std::memcpy(picture.scanLine(top + y), data + qsizetype(y) * rowBytes,
                        size_t(rowBytes));
        }
    }
    std::free(reply);
    return picture;
}

void ScreenReader::poll() {
    const QImage picture = read(int(m_region.height() * timeCodeBand) + 1);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto captured = media::TestPattern::readCaptureTime(picture, now);
    if (captured && *captured != m_lastCaptured) {
        m_lastCaptured = *captured;
        m_latencies.add(now, now - *captured);
    }
}
