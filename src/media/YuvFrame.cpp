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
                             QVideoFrameFormat::Format_YUV420P);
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
    format.setColorRange(picture->color_range == AVCOL_RANGE_JPEG
                             ? QVideoFrameFormat::ColorRange_Full
                             : QVideoFrameFormat::ColorRange_Video);
    return format;
}
} // namespace

QVideoFrame yuv420VideoFrame(const AVFrame* picture) {
    QVideoFrame frame(formatOf(picture));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    const int chromaWidth = (picture->width + 1) / 2;
    const int chromaHeight = (picture->height + 1) / 2;
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? picture->width : chromaWidth;
        const int rows = plane == 0 ? picture->height : chromaHeight;
        av_image_copy_plane(frame.bits(plane), frame.bytesPerLine(plane), picture->data[plane],
                            picture->linesize[plane],
                            std::min({width, picture->linesize[plane], frame.bytesPerLine(plane)}),
                            rows);
    }
    frame.unmap();
    return frame;
}

} // namespace media
