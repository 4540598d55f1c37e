#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <csignal>

// Runs brizzolan-devstack for one test on ephemeral loopback ports and
// stops it when destroyed. Every call waits on a local event loop with a
// bound, so a hung server fails the test instead of hanging it.
//
//     DevStack stack({"--no-media"});
//     QVERIFY2(stack.start(), qPrintable(stack.errorString()));
//     stack.control({{"fail", "check.txt"}});
class DevStack {
public:
    struct Reply {
        int status = 0; // HTTP status; 0 when no answer came
        QByteArray body;
        QByteArray contentType;
        QString error; // empty when an answer came
    };
    // How a run of the executable on its own ended.
    struct Run {
        bool finished = false; // false when it still ran at the timeout and was killed
        QProcess::ExitStatus exitStatus = QProcess::CrashExit;
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;
    };
    using Fields = QList<QPair<QString, QString>>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // extraArguments are added to the command line, e.g. "--no-media",
    // "--config-override", "needsUpdate=1".
    explicit DevStack(QStringList extraArguments = {});
    ~DevStack();
    DevStack(const DevStack&) = delete;
    DevStack& operator=(const DevStack&) = delete;

    static QString executable();
    // Runs the executable with exactly these arguments until it ends, for
    // command lines it answers without serving: refusals, --help.
    static Run run(const QStringList& arguments, int timeoutMs = 20000);

    // Starts the process and waits for its READY line.
    bool start(int timeoutMs = 20000);
    // Sends the signal and waits; true when the stack exited with code 0.
    bool stop(int signalNumber = SIGTERM, int timeoutMs = 20000);
    // Waits for the stack to end by itself; its exit code, or -1 for a crash or timeout.
    int waitForExit(int timeoutMs = 20000);
    qint64 processId() const { return m_process.processId(); }
    QString errorString() const { return m_error; }

    // Addresses from the READY line; empty when that server is not running.
    QUrl webUrl() const { return m_web; }     // http://127.0.0.1:PORT/
    QUrl mediaUrl() const { return m_media; } // rtmp://127.0.0.1:PORT/live
    QUrl rtmpUrl() const { return m_rtmp; }   // rtmp://127.0.0.1:PORT/

    // GET of a path (and query) relative to webUrl().
    Reply get(const QString& pathAndQuery, int timeoutMs = 10000) const;
    // The same with extra request headers, e.g. {"Accept-Language", "it-IT"}.
    Reply get(const QString& pathAndQuery, const Headers& headers, int timeoutMs = 10000) const;
    // POST of the fields, form-encoded in order, to a path relative to webUrl().
    Reply postForm(const QString& path, const Fields& fields, int timeoutMs = 10000) const;
    // POST /_control with the fields in order: fail=PATH, drop=PATH,
    // body=PATH + text=TEXT, clear=PATH, reset=. True when the host accepted them.
    bool control(const Fields& fields, int timeoutMs = 10000) const;
    bool reset() const { return control({{"reset", {}}}); }
    // GET /_stats: path (without leading slash) -> number of requests.
    QJsonObject stats(int timeoutMs = 10000) const;

    // The mails the web host has "sent", oldest first, read from
    // outbox.jsonl in the folder given to --data-dir: objects with "to",
    // "subject", "body" and "password" (the generated one the body states).
    static QList<QJsonObject> outbox(const QString& dataDir);

private:
    Reply post(const QString& path, const QByteArray& form, int timeoutMs) const;

    QStringList m_arguments;
    QProcess m_process;
    QString m_error;
    QUrl m_web;
    QUrl m_media;
    QUrl m_rtmp;
};
