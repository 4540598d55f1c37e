// Any bytes, fed in pieces whose sizes the input chooses, through the chunk
// stream and then the message bodies built on it.
#include "ChunkStream.h"
#include "Command.h"
#include "SharedObjectMessage.h"

#include <cstdint>

// The first byte picks the piece size and the rest is the stream, so an empty input has nothing to
// run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    rtmp::ChunkStream::Limits limits;
    // One message is held to 1 MiB and the pending bytes to 4 MiB, so a large length claimed by a
    // few input bytes cannot make a run costly.
    limits.maxMessageSize = 1 << 20;
    limits.maxPendingBytes = 4 << 20;
    rtmp::ChunkStream chunks(limits);
    // Gives 1 to 64: a first byte of 130 makes pieces of 3. Adding 1 keeps the loop advancing when
    // the remainder is 0.
    const qsizetype piece = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype total = qsizetype(size - 1);
    for (qsizetype i = 0; i < total; i += piece) {
        if (!chunks.feed(bytes + i, qMin(piece, total - i))) {
            break;
        }
        for (const rtmp::RtmpMessage& message : chunks.takeMessages()) {
            switch (message.type) {
            case rtmp::RtmpMessage::Amf0Command:
            case rtmp::RtmpMessage::Amf3Command:
                rtmp::Command::decode(message);
                break;
            case rtmp::RtmpMessage::Amf0SharedObject:
            case rtmp::RtmpMessage::Amf3SharedObject:
                rtmp::SharedObjectMessage::decode(message);
                break;
            default:
                rtmp::decodeMessageValues(message);
                break;
            }
        }
    }
    return 0;
}
