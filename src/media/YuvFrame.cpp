#include "YuvFrame.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QVideoFrameFormat>

#include <algorithm>
#include <cstring>

namespace media {

QVideoFrame yuv420VideoFrame(const AVFrame* picture) {
    const QSize size(picture->width, picture->height);
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_YUV420P));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    const int chromaWidth = (size.width() + 1) / 2;
    const int chromaHeight = (size.height() + 1) / 2;
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? size.width() : chromaWidth;
        const int rows = plane == 0 ? size.height() : chromaHeight;
        const int from = picture->linesize[plane];
        const int to = frame.bytesPerLine(plane);
        const int bytes = std::min({width, from, to});
        const uint8_t* source = picture->data[plane];
        uchar* target = frame.bits(plane);
        for (int row = 0; row < rows; ++row) {
            std::memcpy(target + qsizetype(row) * to, source + qsizetype(row) * from, bytes);
        }
    }
    frame.unmap();
    return frame;
}

} // namespace media
