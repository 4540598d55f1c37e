/*
 * Runs a private pulseaudio with a null sink and counts its streams by asking pactl. Both sides
 * meet at a socket in the temporary folder. start() sets PULSE_SERVER for the whole test process,
 * so it has to run before the code under test opens its sound output.
 */
#include "NullSoundServer.h"

#include <QFile>
#include <QTest>

bool NullSoundServer::start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir.path());
    env.insert("XDG_RUNTIME_DIR", m_dir.path());
    env.insert("XDG_CONFIG_HOME", m_dir.path());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("pulseaudio",
                    {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                     "--log-level=error",
                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket(),
                     "--load=module-null-sink sink_name=tests"});
    if (!m_process.waitForStarted()) {
        return false;
    }
    // The process runs before its socket exists, so this waits up to 100 times 50 ms, 5 seconds,
    // for the file.
    for (int i = 0; i < 100 && !QFile::exists(socket()); ++i) {
        QTest::qWait(50);
    }
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(socket()));
    return QFile::exists(socket());
}

int NullSoundServer::playingStreams() const {
    QProcess pactl;
    pactl.start("pactl", {"--server", "unix:" + socket(), "list", "short", "sink-inputs"});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) {
        return -1;
    }
    const QByteArray out = pactl.readAllStandardOutput().trimmed();
    // pactl prints one line per stream. The last newline is trimmed, so two streams leave one
    // newline, and 1 + 1 gives 2.
    return out.isEmpty() ? 0 : int(out.count('\n')) + 1;
}

NullSoundServer::~NullSoundServer() {
    m_process.terminate();
    m_process.waitForFinished();
}
