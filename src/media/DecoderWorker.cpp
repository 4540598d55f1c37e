#include "DecoderWorker.h"

namespace media {

DecoderWorker::DecoderWorker(std::shared_ptr<FrameMailbox> mailbox,
                             std::shared_ptr<std::atomic<int>> queuedVideo)
    : m_mailbox(std::move(mailbox))
    , m_queuedVideo(std::move(queuedVideo)) {}

void DecoderWorker::video(quint32 timestamp, const QByteArray& body) {
    --*m_queuedVideo;
    if (auto frame = m_decoder.video(timestamp, body)) {
        if (m_mailbox->put(*frame)) {
            emit frameWaiting();
        }
    }
}

void DecoderWorker::audio(quint32, const QByteArray& body) {
    const QByteArray pcm = m_decoder.audio(body);
    if (!pcm.isEmpty()) {
        emit pcmDecoded(pcm);
    }
}

} // namespace media
