#pragma once

#include <QVideoFrame>

struct AVFrame;

namespace media {

// A QVideoFrame (YUV420P) holding a copy of a YUV 4:2:0 picture, one plane
// at a time across the two sides' row padding, with the picture's colour
// space and range. Invalid when the frame cannot be mapped.
QVideoFrame yuv420VideoFrame(const AVFrame* picture);

} // namespace media
