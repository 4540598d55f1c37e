/*
 * Starts the server executable as a child process, learns its addresses from the first line it
 * prints, and talks to it over HTTP. start() must succeed before any request, because paths are
 * resolved against the web address it stores. Requests end in waitFor(), which turns an answer, a
 * failure or a timeout into a Reply. stop() and waitForExit() judge the same process by its exit
 * status, while run() starts a separate one and outbox() only reads a file.
 */
#include "DevStack.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <memory>
#include <sys/prctl.h>

namespace {
// The READY pattern needs a word in each place, so a server that is not running appears as "none",
// which becomes an empty URL here.
QUrl addressOrEmpty(const QString& text) {
    return text == QLatin1String("none") ? QUrl() : QUrl(text);
}

// Runs the event loop until the reply finishes or the time runs out.
DevStack::Reply waitFor(QNetworkReply* networkReply, int timeoutMs) {
    // Deletes the reply on both return paths, and before the caller's network manager goes out of
    // scope.
    std::unique_ptr<QNetworkReply> owner(networkReply);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(networkReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished does not signal again, so the loop is entered only for a
    // pending one; otherwise it would sit out the whole timeout.
    timer.start(timeoutMs);
    if (!networkReply->isFinished())
        loop.exec();

    DevStack::Reply reply;
    if (!networkReply->isFinished()) {
        networkReply->abort();
        reply.error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
        return reply;
    }
    // Without an HTTP answer the attribute is missing and toInt() gives 0. A 404 is therefore an
    // answer with an empty error, while a refused connection has status 0 and an error text.
    reply.status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.body = networkReply->readAll();
    reply.contentType = networkReply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (reply.status == 0)
        reply.error = networkReply->errorString();
    return reply;
}
} // namespace

DevStack::DevStack(QStringList extraArguments)
    : m_arguments(std::move(extraArguments)) {
    // Request logs and errors go straight to the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The stack must not outlive a test that crashes.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

DevStack::~DevStack() {
    if (m_process.state() != QProcess::NotRunning)
        stop();
}

QString DevStack::executable() {
    return QStringLiteral(BRIZZOLAN_DEVSTACK_EXECUTABLE);
}

DevStack::Run DevStack::run(const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(executable(), arguments);
    Run result;
    // This is also false when the process could not be started, not only when the time ran out.
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        // Waits for the killed process to be gone, so that its exit status and remaining output
        // are complete when read below.
        process.waitForFinished(timeoutMs);
    }
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

bool DevStack::start(int timeoutMs) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QByteArray output;
    QString readyLine;

    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start reports errorOccurred without finished, so this connection is
    // what ends the wait early.
    QObject::connect(&m_process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
        // Output can arrive in pieces, such as "READY we" and then the rest, so it is collected
        // until a newline completes the first line.
        output += m_process.readAllStandardOutput();
        const qsizetype end = output.indexOf('\n');
        if (end >= 0) {
            readyLine = QString::fromUtf8(output.left(end));
            loop.quit();
        }
    });

    // With port 0 the system picks free ports, so the READY line is the only source of the real
    // numbers.
    QStringList arguments = {"--web-port", "0", "--media-port", "0", "--rtmp-port", "0"};
    arguments += m_arguments;
    m_process.start(executable(), arguments);
    timer.start(timeoutMs);
    loop.exec();
    // The lambda refers to locals of this call, so it must not stay connected to m_process, which
    // lives on.
    QObject::disconnect(&m_process, nullptr, &loop, nullptr);

    static const QRegularExpression pattern(
        QStringLiteral("^READY web=(\\S+) media=(\\S+) rtmp=(\\S+)$"));
    const QRegularExpressionMatch match = pattern.match(readyLine);
    if (!match.hasMatch()) {
        // The process state is checked first, so a stack that has ended is reported as such even
        // if it printed a line. The message is composed before stop() changes that state; stop()
        // replaces it only when its own wait times out.
        if (m_process.state() == QProcess::NotRunning)
            m_error = QStringLiteral("brizzolan-devstack ended before READY (exit code %1): %2")
                          .arg(m_process.exitCode())
                          .arg(m_process.errorString());
        else if (readyLine.isEmpty())
            m_error = QStringLiteral("no READY line within %1 ms").arg(timeoutMs);
        else
            m_error = QStringLiteral("unexpected first line: ") + readyLine;
        stop();
        return false;
    }
    m_web = QUrl(match.captured(1));
    m_media = addressOrEmpty(match.captured(2));
    m_rtmp = addressOrEmpty(match.captured(3));
    return true;
}

bool DevStack::stop(int signalNumber, int timeoutMs) {
    // Returning here also keeps kill() from getting process id 0, which would signal the test's
    // whole process group.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    ::kill(pid_t(m_process.processId()), signalNumber);
    if (!m_process.waitForFinished(timeoutMs)) {
        m_error = QStringLiteral("brizzolan-devstack did not stop within %1 ms").arg(timeoutMs);
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
        return false;
    }
    // A stack that dies of the signal instead of handling it ends as CrashExit and gives false.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

int DevStack::waitForExit(int timeoutMs) {
    // On a timeout the process is left running, unlike in stop().
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

DevStack::Reply DevStack::get(const QString& pathAndQuery, int timeoutMs) const {
    return get(pathAndQuery, Headers{}, timeoutMs);
}

DevStack::Reply DevStack::get(const QString& pathAndQuery, const Headers& headers,
                              int timeoutMs) const {
    QNetworkAccessManager network;
    QNetworkRequest request(m_web.resolved(QUrl(pathAndQuery)));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return waitFor(network.get(request), timeoutMs);
}

DevStack::Reply DevStack::postForm(const QString& path, const Fields& fields, int timeoutMs) const {
    QByteArrayList pairs;
    // Both parts are encoded, so a separator inside a value cannot split the pair: the value "a&b"
    // is sent as a%26b.
    for (const auto& [name, value] : fields)
        pairs << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return post(path, pairs.join('&'), timeoutMs);
}

DevStack::Reply DevStack::post(const QString& path, const QByteArray& form, int timeoutMs) const {
    QNetworkAccessManager network;
    QNetworkRequest request(m_web.resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return waitFor(network.post(request, form), timeoutMs);
}

bool DevStack::control(const Fields& fields, int timeoutMs) const {
    return postForm("_control", fields, timeoutMs).status == 200;
}

QJsonObject DevStack::stats(int timeoutMs) const {
    const Reply reply = get("_stats", timeoutMs);
    // A failed request or a body that is not JSON gives an empty object, the same as a host that
    // lists no requests.
    return QJsonDocument::fromJson(reply.body).object();
}

QList<QJsonObject> DevStack::outbox(const QString& dataDir) {
    QList<QJsonObject> mails;
    QFile file(QDir(dataDir).filePath("outbox.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return mails;
    // The newline after the last mail leaves an empty piece, which is skipped. A file that cannot
    // be opened counts as no mails.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            mails << QJsonDocument::fromJson(line).object();
    }
    return mails;
}
