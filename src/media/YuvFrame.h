#pragma once

#include <QVideoFrame>

struct AVFrame;

namespace media {

// A QVideoFrame (NV12) holding a copy of a planar YUV 4:2:0 picture: the
// luma plane copied whole across the two sides' row padding, the two
// chroma planes interleaved into one, with the picture's colour space and
// range. NV12 because the video output samples two textures a pixel for
// it instead of three, which is most of a picture's cost when OpenGL is
// drawn in software. Invalid when the frame cannot be mapped.
QVideoFrame nv12VideoFrame(const AVFrame* picture);

} // namespace media
