#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A sound server of the test's own with one sink that plays into nothing,
// so that real playback runs on a machine without a sound card.
struct NullSoundServer {
    QTemporaryDir dir;
    QProcess process;

    QString socket() const { return dir.filePath("native"); }

    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("pulseaudio",
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                       "--log-level=error",
                       "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket(),
                       "--load=module-null-sink sink_name=tests"});
        if (!process.waitForStarted()) {
            return false;
        }
        for (int i = 0; i < 100 && !QFile::exists(socket()); ++i) {
            QTest::qWait(50);
        }
        qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(socket()));
        return QFile::exists(socket());
    }

    ~NullSoundServer() {
        process.terminate();
        process.waitForFinished();
    }
};
