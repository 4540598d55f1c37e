#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace media {
class StreamPlayback;
}
namespace rtmp {
class NetStream;
}

// The player's figures on demand: latency, pictures per second, bit rate
// and dropped pictures, read from the media layer once a second while they
// are shown. Rates are over the last second; a new stream starts them anew.
// Latency is how long media takes from arriving off the network to the
// screen: what the play buffer holds, then from its release to the picture
// shown.
class PlayerStatistics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the player makes its own")
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    // -1 until a picture has been shown.
    Q_PROPERTY(double latencyMs READ latencyMs NOTIFY changed)
    Q_PROPERTY(double framesPerSecond READ framesPerSecond NOTIFY changed)
    Q_PROPERTY(double bitRateKbps READ bitRateKbps NOTIFY changed)
    Q_PROPERTY(int droppedFrames READ droppedFrames NOTIFY changed)

public:
    static constexpr int sampleMs = 1000;

    // The presenter and the stream of what plays, null while nothing does.
    PlayerStatistics(std::function<const media::StreamPlayback*()> presenter,
                     std::function<const rtmp::NetStream*()> stream, QObject* parent = nullptr);

    // The long press or key that shows and hides them.
    Q_INVOKABLE void toggle();
    // Reads the figures now; the timer does it while they are shown.
    void sample();

    bool isShown() const { return m_timer.isActive(); }
    double latencyMs() const { return m_latencyMs; }
    double framesPerSecond() const { return m_framesPerSecond; }
    double bitRateKbps() const { return m_bitRateKbps; }
    int droppedFrames() const { return m_droppedFrames; }

signals:
    void shownChanged();
    void changed();

private:
    std::function<const media::StreamPlayback*()> m_presenter;
    std::function<const rtmp::NetStream*()> m_stream;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    const media::StreamPlayback* m_lastPresenter = nullptr;
    qint64 m_lastBytes = 0;
    int m_lastShown = 0;
    double m_latencyMs = -1;
    double m_framesPerSecond = 0;
    double m_bitRateKbps = 0;
    int m_droppedFrames = 0;
};
