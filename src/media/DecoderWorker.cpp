/*
 * Feeds tag bodies to one StreamDecoder, made on first use, and passes on what comes out: pictures
 * through the shared mailbox, PCM by signal.
 */
#include "DecoderWorker.h"

#include "MediaModule.h"

namespace media {

DecoderWorker::DecoderWorker(std::shared_ptr<FrameMailbox> mailbox,
                             std::shared_ptr<std::atomic<int>> queuedVideo)
    : m_mailbox(std::move(mailbox))
    , m_queuedVideo(std::move(queuedVideo)) {}

StreamDecoder* DecoderWorker::decoder() {
    // One try only: after a failure, later messages are dropped without another unavailable().
    if (!m_tried) {
        m_tried = true;
        if (MediaCodecs* codecs = MediaModule::codecs()) {
            m_decoder = codecs->decoder();
            m_fitter = codecs->fitter();
        } else {
            emit unavailable(MediaModule::error());
        }
    }
    return m_decoder.get();
}

void DecoderWorker::video(quint32 timestamp, const QByteArray& body) {
    // Counted down before any return, so messages that give no picture also leave the shared
    // count.
    --*m_queuedVideo;
    StreamDecoder* streamDecoder = decoder();
    if (!streamDecoder) {
        return;
    }
    if (auto frame = streamDecoder->video(timestamp, body)) {
        DecodedPicture picture{*frame, {}};
        if (const QSize size = m_mailbox->fitSize(); !size.isEmpty()) {
            picture.fitted = m_fitter->fit(*frame, size);
        }
        // When this picture replaces a waiting one, the taker has already been told.
        if (m_mailbox->put(picture)) {
            emit frameWaiting();
        }
    }
}

void DecoderWorker::audio(quint32, const QByteArray& body) {
    StreamDecoder* streamDecoder = decoder();
    const QByteArray pcm = streamDecoder ? streamDecoder->audio(body) : QByteArray();
    if (!pcm.isEmpty()) {
        emit pcmDecoded(pcm);
    }
}

} // namespace media
