#pragma once

#include "SoundOutput.h"

#include <QString>

// The desktop's sound output: loads the sound plugin at the first sound and
// plays through the output it makes. When the plugin cannot be loaded,
// sounds are dropped (they are never more than a cue).
class LazySoundOutput : public SoundOutput {
public:
    // `pluginPath` empty: the plugin beside the program, else the one of
    // this build.
    explicit LazySoundOutput(QObject* parent = nullptr, const QString& pluginPath = {});

    // Qt Multimedia's FFmpeg backend, unless QT_MEDIA_BACKEND says otherwise:
    // the codecs are the FFmpeg libraries the app already uses, while the
    // GStreamer backend needs a set of plugins. Call before the first sound.
    static void preferFfmpegBackend();
    // Where the plugin is looked for when no path is given.
    static QString defaultPluginPath();

    void play(const QUrl& source) override;

    bool loaded() const { return m_output != nullptr; }

private:
    void load();

    QString m_pluginPath;
    SoundOutput* m_output = nullptr;
    bool m_tried = false;
};
