/*
 * Supplies the FFmpeg-backed decoder, encoder and picture fitter through one factory object, each
 * call making a new instance owned by the caller.
 */
#include "MediaDecoder.h"
#include "MediaEncoder.h"
#include "SwscaleFitter.h"

namespace {

class FfmpegCodecs : public media::MediaCodecs {
public:
    std::unique_ptr<media::StreamDecoder> decoder() override {
        return std::make_unique<media::MediaDecoder>();
    }
    std::unique_ptr<media::StreamEncoder> encoder() override {
        return std::make_unique<media::MediaEncoder>();
    }
    std::unique_ptr<media::PictureFitter> fitter() override {
        return std::make_unique<media::SwscaleFitter>();
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name.
extern "C" Q_DECL_EXPORT media::MediaCodecs* brizzolanMakeMediaCodecs() {
    return new FfmpegCodecs;
}
