/*
 * Keeps an ffmpeg child publishing and reports whether it runs. After start(), the process signals
 * drive the rest: a started child sets the live flag, a finished one clears it and arms a timer
 * that calls start() again, a limited number of times. Destruction raises the stopping flag first,
 * so that the exit it causes leads to no new try.
 */
#include "BotCamera.h"

#include "MediaStreamName.h"

#include <QLoggingCategory>
#include <QStandardPaths>

#include <csignal>
#include <iterator>
#include <sys/prctl.h>

Q_LOGGING_CATEGORY(lcBotCamera, "brizzolan.devserver.botcamera")

namespace {
struct Look {
    const char* picture;
    int toneHz;
};
const Look looks[] = {
    {"testsrc2=size=640x480:rate=15", 880},
    {"smptebars=size=640x480:rate=15", 660},
    {"rgbtestsrc=size=640x480:rate=15", 440},
};
constexpr qsizetype errorTailBytes = 2000;
} // namespace

BotCamera::BotCamera(const QString& mediaApp, const QString& streamName, int look, QObject* parent)
    : QObject(parent)
    , m_mediaApp(mediaApp)
    , m_streamName(streamName)
    , m_look(look) {
    // The path is empty when ffmpeg is not found; start() checks for that.
    m_process.setProgram(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    m_process.setArguments(arguments());
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // ffmpeg must not outlive the stack, even when the stack is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(&m_process, &QProcess::started, this, [this] { setLive(true); });
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] {
        // Only the last 2000 bytes are kept, so a child that complains for hours does not fill the
        // memory.
        m_errorTail = (m_errorTail + m_process.readAllStandardError()).right(errorTailBytes);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A child that fails to start never emits finished, so this is the only report and no
        // retry follows. A crash does emit finished and is reported there.
        if (error == QProcess::FailedToStart) {
            qCWarning(lcBotCamera).noquote()
                << m_streamName << "has no camera: ffmpeg did not start (scripts/setup)";
        }
    });
    connect(&m_process, &QProcess::finished, this, &BotCamera::onFinished);
    m_restartTimer.setSingleShot(true);
    m_restartTimer.setInterval(restartDelayMs);
    connect(&m_restartTimer, &QTimer::timeout, this, &BotCamera::start);
}

BotCamera::~BotCamera() {
    // Must be set before the wait below, during which finished can be delivered and onFinished
    // run. liveChanged(false) can still go out from there. The two waits together hold the caller
    // for up to 6 seconds.
    m_stopping = true;
    m_restartTimer.stop();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

// The constructor calls this, so the name, address and look must be set by then. A key frame every
// 30 frames at 15 frames a second means one every 2 seconds.
QStringList BotCamera::arguments() const {
    // Looks repeat after the last one: with three entries, look 4 takes entry 1, the 660 Hz tone.
    const Look& look = looks[m_look % std::size(looks)];
    return {"-hide_banner", "-loglevel", "error", "-nostdin",
            // At the pace of a camera, not as fast as the machine can encode.
            "-re", "-f", "lavfi", "-i", QString::fromLatin1(look.picture), "-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=%1:sample_rate=22050:beep_factor=4").arg(look.toneHz),
            "-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-pix_fmt",
            "yuv420p", "-g", "30", "-b:v", "300k", "-c:a", "aac", "-ar", "22050", "-b:a", "22k",
            "-f", "flv", "-rtmp_playpath", mediaStreamName(m_streamName), m_mediaApp};
}

void BotCamera::start() {
    if (m_process.program().isEmpty()) {
        qCWarning(lcBotCamera).noquote() << m_streamName << "has no camera: no ffmpeg on the PATH";
        return;
    }
    if (m_process.state() != QProcess::NotRunning) {
        return;
    }
    // The tail then holds only what this run writes, and onFinished reports no older errors.
    m_errorTail.clear();
    m_process.start();
}

void BotCamera::onFinished(int exitCode, QProcess::ExitStatus status) {
    setLive(false);
    if (m_stopping) {
        return;
    }
    qCWarning(lcBotCamera).noquote()
        << m_streamName << "camera stopped:"
        << (status == QProcess::CrashExit ? QStringLiteral("ffmpeg crashed")
                                          : QStringLiteral("ffmpeg exited with %1").arg(exitCode))
        << QString::fromUtf8(m_errorTail).trimmed();
    // A media server that went away comes back with the stack or not at
    // all; a few tries cover a slow start without looping for ever.
    if (m_restarts < maxRestarts) {
        // The count is not reset by a successful start, so the first run and three retries make
        // four runs for the life of the object, with 3 seconds before each retry.
        ++m_restarts;
        m_restartTimer.start();
    }
}

void BotCamera::setLive(bool live) {
    if (live == m_live) {
        return;
    }
    m_live = live;
    emit liveChanged(live);
}
