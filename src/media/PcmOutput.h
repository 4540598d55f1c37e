#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QAudioSink;
class QIODevice;

namespace media {

// Hands PCM to the default output device as it comes. What the device
// cannot take at once waits, up to maxPendingMs; older sound is dropped, so
// a delay taken on at the start (while the device opens) does not stay
// for the whole stream. Without a device it stays silent and logs that
// once.
class PcmOutput : public QObject {
    Q_OBJECT

public:
    static constexpr int maxPendingMs = 80;
    static constexpr int deviceBufferMs = 100;

    explicit PcmOutput(const QAudioFormat& format, QObject* parent = nullptr);
    ~PcmOutput() override;

    void write(const QByteArray& pcm);
    // Off stops the sound at once and drops what waits.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Whether sound handed over could be heard: on, and no device found
    // missing. Without one, decoding sound only to drop it is waste.
    bool wantsSound() const { return m_enabled && !m_noDevice; }
    // Whether sound is going to a device now.
    bool isPlaying() const;
    // How long sound handed over now waits before it is heard.
    qint64 queuedMs() const;

private:
    bool open();
    void close();
    void push();

    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink; // never destroyed directly, see close()
    QIODevice* m_device = nullptr;
    QByteArray m_pending;
    QTimer m_pushTimer;
    bool m_enabled = true;
    bool m_noDevice = false;
};

} // namespace media
