#pragma once

#include "MediaCodecs.h"

#include "FfmpegHandles.h"

#include <QVideoFrameFormat>

namespace media {

// swscale in one pass: a decoder's NV12 picture to RGB32 at a window's
// pixel size, the aspect kept and black around, with the colour space and
// range the frame carries.
class SwscaleFitter : public PictureFitter {
public:
    QImage fit(const QVideoFrame& picture, QSize size) override;

private:
    SwsPtr m_scaler;
    // What the scaler and its colour tables were made for: swscale makes a
    // new scaler, with tables of its own, when the sizes change.
    struct Made {
        QSize from;
        QSize to;
        QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_Undefined;
        QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Unknown;
        bool operator==(const Made&) const = default;
    };
    Made m_made;
};

} // namespace media
