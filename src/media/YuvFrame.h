#pragma once

#include <QVideoFrame>

struct AVFrame;

namespace media {

// A QVideoFrame (YUV420P) holding a copy of a YUV 4:2:0 picture, copied row
// by row since the two sides pad their rows differently. Invalid when the
// frame cannot be mapped.
QVideoFrame yuv420VideoFrame(const AVFrame* picture);

} // namespace media
