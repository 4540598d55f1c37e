/*
 * Offers a test pattern living on its own thread as a capture source. start() is queued and
 * returns at once, while stop() waits until the pattern has handled it.
 */
#include "TestPatternSource.h"

#include "TestPattern.h"

TestPatternSource::TestPatternSource(QObject* parent)
    : CaptureSource(parent)
    , m_pattern(new media::TestPattern) {
    m_pattern->moveToThread(&m_thread);
    // Direct connections pass frames and samples on from the pattern's thread, without a detour
    // through this object's.
    connect(m_pattern, &media::TestPattern::videoFrame, this, &CaptureSource::videoFrame,
            Qt::DirectConnection);
    connect(m_pattern, &media::TestPattern::audioSamples, this, &CaptureSource::audioSamples,
            Qt::DirectConnection);
    m_thread.setObjectName(QStringLiteral("test pattern"));
    m_thread.start();
}

TestPatternSource::~TestPatternSource() {
    stop();
    m_thread.quit();
    m_thread.wait();
    // Deleted only after the join, when its thread can no longer touch it.
    delete m_pattern;
}

void TestPatternSource::start(const Settings& settings) {
    QMetaObject::invokeMethod(
        m_pattern,
        [pattern = m_pattern, settings] {
            pattern->start(settings.size, settings.frameRate, settings.audioSampleRate);
        },
        Qt::QueuedConnection);
}

void TestPatternSource::stop() {
    QMetaObject::invokeMethod(m_pattern, &media::TestPattern::stop, Qt::BlockingQueuedConnection);
}
