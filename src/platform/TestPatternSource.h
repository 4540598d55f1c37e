#pragma once

#include "CaptureSource.h"

#include <QThread>

namespace media {
class TestPattern;
}

// The test pattern and its tone as a camera, drawn on a thread of its own.
class TestPatternSource : public CaptureSource {
    Q_OBJECT

public:
    explicit TestPatternSource(QObject* parent = nullptr);
    ~TestPatternSource() override;

    void start(const Settings& settings) override;
    void stop() override;
    bool hasAudio() const override { return true; }
    bool switchCamera() override { return false; }

private:
    QThread m_thread;
    media::TestPattern* m_pattern;
};
