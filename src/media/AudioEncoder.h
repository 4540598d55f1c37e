#pragma once

#include "EncodedMedia.h"
#include "FfmpegHandles.h"
#include "MediaSettings.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QList>

struct AVAudioFifo;

namespace media {

// PCM of any rate and channel count to mono AAC as AAC audio message
// bodies, stamped by the samples encoded since the first PCM's timestamp
// (again from the PCM's timestamp when the two drift apart by more than
// 200 ms). The first message is the sequence header.
class AudioEncoder {
public:
    AudioEncoder() = default;
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    bool open(const AudioSettings& settings);
    bool isOpen() const { return bool(m_context); }
    // `pcm` is interleaved in `format`; `timestamp` is when its first
    // sample was taken, in ms.
    QList<EncodedMedia> encode(const QByteArray& pcm, const QAudioFormat& format,
                               quint32 timestamp);

private:
    bool prepareResampler(const QAudioFormat& format);
    QList<EncodedMedia> drain();

    CodecContextPtr m_context;
    FramePtr m_frame;
    PacketPtr m_packet;
    SwrPtr m_resampler;
    QAudioFormat m_inputFormat;
    AVAudioFifo* m_fifo = nullptr;
    bool m_headerSent = false;
    bool m_started = false;
    quint32 m_firstTimestamp = 0;
    qint64 m_samplesQueued = 0;
};

} // namespace media
