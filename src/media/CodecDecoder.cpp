#include "CodecDecoder.h"

#include "AacDecoder.h"
#include "H264Decoder.h"
#include "MediaCodecs.h"

namespace media {

QAudioFormat AudioCodecDecoder::outputFormat() {
    return decodedAudioFormat();
}

// Ids outside the enum are codecs we do not know; the compiler names every
// value that has no case here.
std::unique_ptr<VideoCodecDecoder> makeVideoDecoder(rtmp::VideoCodec codec) {
    switch (codec) {
    case rtmp::VideoCodec::Avc:
        return std::make_unique<H264Decoder>();
    }
    return nullptr;
}

std::unique_ptr<AudioCodecDecoder> makeAudioDecoder(rtmp::AudioCodec codec) {
    switch (codec) {
    case rtmp::AudioCodec::Aac:
        return std::make_unique<AacDecoder>();
    }
    return nullptr;
}

} // namespace media
