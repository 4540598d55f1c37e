#pragma once

#include "FrameMailbox.h"
#include "MediaCodecs.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

namespace media {

// Lives on the decoding thread: takes tag bodies by queued calls, leaves
// pictures in the mailbox (fitted for a picture window when the mailbox
// asks for a size) and sends PCM back by a queued signal.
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
    // The codec module did not open; nothing is decoded.
    void unavailable(const QString& reason);

private:
    // Made on the first message, so that the module opens on this thread.
    StreamDecoder* decoder();

    std::unique_ptr<StreamDecoder> m_decoder;
    std::unique_ptr<PictureFitter> m_fitter;
    bool m_tried = false;
    std::shared_ptr<FrameMailbox> m_mailbox;
    std::shared_ptr<std::atomic<int>> m_queuedVideo;
};

} // namespace media
