#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

// One bot's camera: an ffmpeg child that publishes a moving test picture
// with a tone that beeps once a second (H.264 + AAC) to the media server
// under the bot's name. The name goes to ffmpeg as the stream name, apart
// from the server address, so that no character of it can change where
// ffmpeg connects.
class BotCamera : public QObject {
    Q_OBJECT

public:
    // mediaApp: the media server's application, "rtmp://127.0.0.1:PORT/live".
    // look picks one of a few pictures and tones, so bots can be told apart.
    BotCamera(const QString& mediaApp, const QString& streamName, int look,
              QObject* parent = nullptr);
    ~BotCamera() override;

    void start();
    bool isLive() const { return m_live; }
    // The ffmpeg command line, for the log and the tests.
    QStringList arguments() const;

    static constexpr int restartDelayMs = 3000;
    static constexpr int maxRestarts = 3;

signals:
    void liveChanged(bool live);

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void setLive(bool live);

    QString m_mediaApp;
    QString m_streamName;
    int m_look;
    QProcess m_process;
    QTimer m_restartTimer;
    QByteArray m_errorTail;
    int m_restarts = 0;
    bool m_live = false;
    bool m_stopping = false;
};
