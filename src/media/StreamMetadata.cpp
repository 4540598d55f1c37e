/*
 * Encodes three AMF0 values in a row: two strings and an array that describes the stream. Numbers
 * are converted to double, the type of an AMF0 number.
 */
#include "StreamMetadata.h"

#include "Amf0.h"
#include "FlvTags.h"

namespace media {

QByteArray streamMetadata(const VideoSettings& video, const std::optional<AudioSettings>& audio) {
    rtmp::AmfArray values;
    values.ecma = true;
    const auto add = [&](const QString& name, const rtmp::AmfValue& value) {
        values.associative.append({name, value});
    };
    add("width", double(video.width));
    add("height", double(video.height));
    add("framerate", double(video.frameRate));
    // Data rates are written in kbit/s, so a bitRate of 34000 becomes 34.
    add("videodatarate", video.bitRate / 1000.0);
    add("videocodecid", double(rtmp::VideoCodec::Avc));
    // Without audio settings these five keys are left out; with them the sound is announced as
    // 16-bit mono.
    if (audio) {
        add("audiodatarate", audio->bitRate / 1000.0);
        add("audiosamplerate", double(audio->sampleRate));
        add("audiosamplesize", 16.0);
        add("stereo", false);
        add("audiocodecid", double(rtmp::AudioCodec::Aac));
    }
    return rtmp::amf0::encode(
        QList<rtmp::AmfValue>{"@setDataFrame", "onMetaData", rtmp::AmfValue(values)});
}

} // namespace media
