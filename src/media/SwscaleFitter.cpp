/*
 * Scales a mapped frame straight into the part of a new image that keeps its shape. The scaler and
 * the record of its sizes and colours survive between calls, so a run of similar frames reuses
 * both. They are unguarded, so one object must not serve two threads at once. An empty image means
 * the frame could not be converted.
 */
#include "SwscaleFitter.h"

#include <algorithm>

namespace media {

namespace {
int coefficientsOf(QVideoFrameFormat::ColorSpace space) {
    switch (space) {
    case QVideoFrameFormat::ColorSpace_BT709:
        return SWS_CS_ITU709;
    case QVideoFrameFormat::ColorSpace_BT2020:
        return SWS_CS_BT2020;
    default:
        return SWS_CS_ITU601;
    }
}

// The largest rectangle of the picture's shape inside `size`, centred;
// even sides and place, so the chroma of a 4:2:0 picture lines up.
QRect fittedRect(QSize picture, QSize size) {
    // A 1920x1080 picture in 1000x700 scales to 1000x562; the 69 rows above it round down to 68.
    const QSize scaled = picture.scaled(size, Qt::KeepAspectRatio);
    const int width = std::max(2, scaled.width() & ~1);
    const int height = std::max(2, scaled.height() & ~1);
    return {((size.width() - width) / 2) & ~1, ((size.height() - height) / 2) & ~1, width, height};
}
} // namespace

QImage SwscaleFitter::fit(const QVideoFrame& picture, QSize size) {
    if (size.width() < 2 || size.height() < 2 ||
        picture.pixelFormat() != QVideoFrameFormat::Format_NV12) {
        return {};
    }
    QVideoFrame frame = picture;
    if (!frame.map(QVideoFrame::ReadOnly)) {
        return {};
    }
    const QRect target = fittedRect(frame.size(), size);
    // The call reuses or frees the old context, so ownership is released to it first.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame.width(), frame.height(),
                                        AV_PIX_FMT_NV12, target.width(), target.height(),
                                        AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler) {
        frame.unmap();
        return {};
    }
    // Setting the tables builds them anew: only for a new scaler or colours.
    const QVideoFrameFormat format = frame.surfaceFormat();
    const Made made{frame.size(), target.size(), format.colorSpace(), format.colorRange()};
    if (made != m_made) {
        m_made = made;
        const int* coefficients = sws_getCoefficients(coefficientsOf(made.space));
        // Output is full range; 0 leaves brightness alone, and 1 << 16 is 1.0 in fixed point for
        // contrast and saturation.
        sws_setColorspaceDetails(m_scaler.get(), coefficients,
                                 made.range == QVideoFrameFormat::ColorRange_Full ? 1 : 0,
                                 coefficients, 1, 0, 1 << 16, 1 << 16);
    }

    QImage image(size, QImage::Format_RGB32);
    // A new QImage is uninitialised, so any border must be painted.
    if (target.size() != size) {
        image.fill(Qt::black);
    }
    const uint8_t* source[] = {frame.bits(0), frame.bits(1), nullptr, nullptr};
    const int sourceStrides[] = {frame.bytesPerLine(0), frame.bytesPerLine(1), 0, 0};
    // Starts at the target's corner, four bytes a pixel; the full image stride then skips the side
    // borders.
    uint8_t* destination[] = {image.scanLine(target.y()) + target.x() * 4, nullptr, nullptr,
                              nullptr};
    const int destinationStrides[] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_scaler.get(), source, sourceStrides, 0, frame.height(), destination,
              destinationStrides);
    frame.unmap();
    return image;
}

} // namespace media
