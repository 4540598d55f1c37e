#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Plays a short sound file once, from the start, without waiting for it.
// Without a meta-object of its own, so that an output in a plugin needs
// nothing of this library.
class SoundOutput : public QObject {
public:
    using QObject::QObject;
    virtual void play(const QUrl& source) = 0;
};

// Test double: records every sound asked for.
class RecordingSoundOutput : public SoundOutput {
public:
    using SoundOutput::SoundOutput;
    void play(const QUrl& source) override { played.append(source); }
    QList<QUrl> played;
};
