/*
 * Copies a decoded planar 4:2:0 picture into a newly made NV12 QVideoFrame, whose format
 * formatOf() derives from the picture's size and colour fields. The result shares no memory with
 * the picture, so the caller may release or reuse it at once.
 */
#include "YuvFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <QVideoFrameFormat>

#include <algorithm>

namespace media {

namespace {
// What the picture says of its colours; streams that say nothing are
// BT.601 in video range, as camera streams of this size are.
QVideoFrameFormat formatOf(const AVFrame* picture) {
    QVideoFrameFormat format(QSize(picture->width, picture->height),
                             QVideoFrameFormat::Format_NV12);
    switch (picture->colorspace) {
    case AVCOL_SPC_BT709:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT709);
        break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT2020);
        break;
    default:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
        break;
    }
    // Only an explicit full range mark gives full range; an unspecified range counts as video
    // range.
    format.setColorRange(picture->color_range == AVCOL_RANGE_JPEG
                             ? QVideoFrameFormat::ColorRange_Full
                             : QVideoFrameFormat::ColorRange_Video);
    return format;
}
} // namespace

// Expects 8-bit samples in three planes and does not check the picture's format.
QVideoFrame nv12VideoFrame(const AVFrame* picture) {
    QVideoFrame frame(formatOf(picture));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    // Halves round up so an odd last column keeps its chroma: width 5 gives 3 pairs. The frame's
    // stride caps that, as each pair takes two bytes; a stride of 5 would allow only 2.
    const int chromaWidth = std::min((picture->width + 1) / 2, frame.bytesPerLine(1) / 2);
    const int chromaHeight = (picture->height + 1) / 2;
    av_image_copy_plane(frame.bits(0), frame.bytesPerLine(0), picture->data[0],
                        picture->linesize[0], picture->width, picture->height);
    for (int row = 0; row < chromaHeight; ++row) {
        uint8_t* out = frame.bits(1) + row * frame.bytesPerLine(1);
        const uint8_t* u = picture->data[1] + row * picture->linesize[1];
        const uint8_t* v = picture->data[2] + row * picture->linesize[2];
        for (int x = 0; x < chromaWidth; ++x) {
            out[2 * x] = u[x];
            out[2 * x + 1] = v[x];
        }
    }
    frame.unmap();
    return frame;
}

} // namespace media
