#pragma once

#include "FrameMailbox.h"
#include "MediaDecoder.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

namespace media {

// Lives on the decoding thread: takes tag bodies by queued calls, leaves
// pictures in the mailbox and sends PCM back by a queued signal.
class DecoderWorker : public QObject {
    Q_OBJECT

public:
    DecoderWorker(std::shared_ptr<FrameMailbox> mailbox,
                  std::shared_ptr<std::atomic<int>> queuedVideo);

public slots:
    void video(quint32 timestamp, const QByteArray& body);
    void audio(quint32 timestamp, const QByteArray& body);

signals:
    void frameWaiting();
    void pcmDecoded(const QByteArray& pcm);

private:
    MediaDecoder m_decoder;
    std::shared_ptr<FrameMailbox> m_mailbox;
    std::shared_ptr<std::atomic<int>> m_queuedVideo;
};

} // namespace media
