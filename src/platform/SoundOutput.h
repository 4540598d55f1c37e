#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Plays a short sound file once, from the start, without waiting for it.
class SoundOutput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void play(const QUrl& source) = 0;
};

// Test double: records every sound asked for.
class RecordingSoundOutput : public SoundOutput {
    Q_OBJECT

public:
    using SoundOutput::SoundOutput;
    void play(const QUrl& source) override { played.append(source); }
    QList<QUrl> played;
};
