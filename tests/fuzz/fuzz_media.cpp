// Any bytes as a played stream's media: the input is cut into messages
// (one byte kind and clock step, two bytes length, the body), which go
// through the play buffer and then the media parsing and decoders.
#include "ClientBuffer.h"
#include "MediaDecoder.h"
#include "RtmpMessage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    media::MediaDecoder decoder;
    rtmp::ClientBuffer buffer;
    buffer.setBufferTime(data && size > 0 ? data[0] * 8 : 0);
    buffer.setMaxBufferTime(size > 1 ? data[1] * 16 : 0);
    qint64 now = 0;
    quint32 timestamp = 0;
    const auto play = [&] {
        buffer.takeFull(now);
        while (auto media = buffer.takeDue(now)) {
            if (media->type == rtmp::RtmpMessage::Video) {
                decoder.video(media->timestamp, media->payload);
            } else {
                decoder.audio(media->payload);
            }
        }
        buffer.takeEmpty();
    };
    size_t at = 2;
    while (at + 3 <= size) {
        const uint8_t head = data[at];
        const size_t length = size_t(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        const size_t take = std::min(length, size - at);
        const quint8 type = head & 1 ? rtmp::RtmpMessage::Video : rtmp::RtmpMessage::Audio;
        // The upper bits move the stream's clock, sometimes backwards.
        timestamp += (head >> 1) * 10;
        if (head == 0xFE) {
            timestamp = 0;
        }
        now += (head >> 4) * 20;
        buffer.push({type, timestamp,
                     QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(take))},
                    now);
        at += take;
        play();
    }
    now += 100000;
    play();
    return 0;
}
