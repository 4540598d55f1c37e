#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A sound server of the test's own with one sink that plays into nothing,
// so that real playback runs on a machine without a sound card. start()
// points this process's sound output at it.
class NullSoundServer {
public:
    NullSoundServer() = default;
    ~NullSoundServer();
    NullSoundServer(const NullSoundServer&) = delete;
    NullSoundServer& operator=(const NullSoundServer&) = delete;

    bool start();
    // How many streams play into the server now (pactl's sink inputs);
    // -1 when pactl gives no answer.
    int playingStreams() const;

private:
    QString socket() const { return m_dir.filePath("native"); }

    QTemporaryDir m_dir;
    QProcess m_process;
};
