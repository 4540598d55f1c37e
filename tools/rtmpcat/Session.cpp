/*
 * Runs one RTMP session from the command line, turning events into JSON lines on stdout and errors
 * into text on stderr. start watches stdin and opens the connection; once it is up, onConnected
 * attaches the shared objects, starts playing or publishing and sends the calls queued from input
 * until then. Statuses, input and timers all arrive through the event loop. Each way out goes
 * through finish, which acts once and emits finished with the exit code.
 */
#include "Session.h"

#include "AmfJson.h"
#include "NetStream.h"
#include "SharedObject.h"
#include "StatusCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

using amfjson::quote;
using amfjson::toJson;
using rtmp::AmfValue;

namespace {
// Long enough for a close to reach the peer on any sane link; the library
// flushes its socket in the event loop after close() returns.
constexpr int closeGraceMs = 300;

void printError(const QString& message) {
    std::fprintf(stderr, "rtmpcat: %s\n", qPrintable(message));
    std::fflush(stderr);
}

// The server's reason for a rejection: the application object's msg when it
// gave one, else the status description.
QString rejectionMessage(const AmfValue& info) {
    const AmfValue application = info["application"];
    if (application["msg"].isString()) {
        return application["msg"].toString();
    }
    // The application value may itself be the text. It is tried after msg and before the
    // description.
    if (application.isString()) {
        return application.toString();
    }
    return info["description"].toString(QStringLiteral("no reason given"));
}
} // namespace

Session::Session(SessionOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    m_callPrinter.onAny([this](const QString& name, const QList<AmfValue>& arguments) {
        print("{\"call\":" + quote(name) + ",\"args\":" + toJson(arguments) + '}');
    });
    m_connection.setClient(&m_callPrinter);
    connect(&m_connection, &rtmp::NetConnection::status, this, &Session::onStatus);

    m_countTimer.setInterval(1000);
    connect(&m_countTimer, &QTimer::timeout, this, &Session::printPlayCounts);
}

Session::~Session() {
    // Takes the printer off the connection before the destruction of members begins, so the
    // connection is not left pointing at it.
    m_connection.setClient(nullptr);
}

void Session::start() {
    // Input is watched before the connection is up; handleLine queues the calls that arrive in the
    // meantime.
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &Session::readInput);

    if (!m_connection.connect(m_options.url, m_options.connectArguments)) {
        // Cuts off further statuses from this connection, so that the bad URL is what ends the
        // session.
        disconnect(&m_connection, nullptr, this, nullptr);
        finish(1, QStringLiteral("bad URL %1: expected rtmp://host[:port]/app[/instance]")
                      .arg(m_options.url));
    }
}

void Session::print(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed after each line because stdout is usually buffered in blocks when it goes to a pipe,
    // and a reader would otherwise see events late.
    std::fflush(stdout);
}

void Session::onStatus(const QString& code, const AmfValue& info) {
    print("{\"status\":" + quote(code) + '}');
    // Statuses that arrive while closing are still printed, but they no longer start or end
    // anything.
    if (m_finishing) {
        return;
    }
    if (code == QLatin1String(rtmp::status::connectSuccess)) {
        onConnected();
    } else if (code == QLatin1String(rtmp::status::connectRejected)) {
        finish(1, QStringLiteral("connection rejected: %1").arg(rejectionMessage(info)));
    } else if (code == QLatin1String(rtmp::status::connectFailed)) {
        finish(1, QStringLiteral("connection failed: %1")
                      .arg(info["description"].toString(QStringLiteral("no reason given"))));
    } else if (code == QLatin1String(rtmp::status::connectClosed)) {
        m_connected = false; // nothing left to flush
        finish(0);
    }
}

void Session::onConnected() {
    // Set before the rest so that anything that reaches finish from here on closes the connection
    // properly.
    m_connected = true;
    for (const QString& name : std::as_const(m_options.sharedObjects)) {
        useSharedObject(name);
    }
    if (!m_options.play.isEmpty() || !m_options.publish.isEmpty()) {
        startStream();
    }
    for (const auto& call : std::exchange(m_queued, {})) {
        sendCall(call);
    }
    // Input may have ended before the connection was up. readInput then leaves the exit to this
    // place, after the queued calls have been sent.
    if (m_inputEnded && m_options.exitOnEof) {
        finish(0);
    }
}

void Session::useSharedObject(const QString& name) {
    auto object =
        std::make_unique<rtmp::SharedObject>(name, m_connection.uri(), m_options.persistent);
    auto printer = std::make_unique<rtmp::RemoteClient>();
    // The prefix is an object left open; each handler below adds its own fields and the closing
    // brace.
    const QByteArray prefix = "{\"so\":" + quote(name);
    printer->onAny([this, prefix](const QString& handler, const QList<AmfValue>& arguments) {
        print(prefix + ",\"message\":" + quote(handler) + ",\"args\":" + toJson(arguments) + '}');
    });
    object->setClient(printer.get());
    rtmp::SharedObject* raw = object.get();
    connect(raw, &rtmp::SharedObject::connectedChanged, this, [this, prefix](bool connected) {
        print(prefix + ",\"connected\":" + (connected ? "true" : "false") + '}');
    });
    connect(raw, &rtmp::SharedObject::status, this,
            [this, prefix](const QString& code, const QString& level) {
                print(prefix + ",\"status\":" + quote(code) + ",\"level\":" + quote(level) + '}');
            });
    connect(raw, &rtmp::SharedObject::sync, this, [this, raw, prefix](const QStringList& keys) {
        // A key that is gone after the batch was removed (or cleared).
        QByteArray changes;
        QStringList removed;
        for (const QString& key : keys) {
            if (raw->data().contains(key)) {
                // Changed keys are gathered into a single line, while removed ones get a line each
                // afterwards. If a and b were set and c is gone, one "change" line and one
                // "remove" line come out.
                changes +=
                    (changes.isEmpty() ? "" : ",") + quote(key) + ':' + toJson(raw->value(key));
            } else {
                removed.append(key);
            }
        }
        if (!changes.isEmpty()) {
            print(prefix + ",\"change\":{" + changes + "}}");
        }
        for (const QString& key : std::as_const(removed)) {
            print(prefix + ",\"remove\":" + quote(key) + '}');
        }
    });
    // The handlers are connected first so that no signal from connecting is missed. A failure is
    // reported, but the session goes on.
    if (!raw->connect(&m_connection)) {
        printError(QStringLiteral("cannot use shared object %1").arg(name));
    }
    // The object was given a bare pointer to the printer, so both are kept as members. Moving the
    // unique_ptrs does not move what they own, and raw stays valid.
    m_messagePrinters.push_back(std::move(printer));
    m_sharedObjects.push_back(std::move(object));
}

void Session::startStream() {
    m_stream = std::make_unique<rtmp::NetStream>(&m_connection);
    connect(m_stream.get(), &rtmp::NetStream::status, this, &Session::onStreamStatus);
    // Play wins if both names are set. The counters are shared: they count received messages when
    // playing and sent tags when publishing.
    if (!m_options.play.isEmpty()) {
        connect(m_stream.get(), &rtmp::NetStream::audioReceived, this,
                [this](quint32, const QByteArray&) { ++m_audio; });
        connect(m_stream.get(), &rtmp::NetStream::videoReceived, this,
                [this](quint32, const QByteArray&) { ++m_video; });
        m_stream->play(m_options.play);
        m_countTimer.start();
    } else {
        m_stream->publish(m_options.publish);
    }
}

void Session::onStreamStatus(const QString& code, const AmfValue& info) {
    print("{\"status\":" + quote(code) + '}');
    if (m_finishing) {
        return;
    }
    if (info["level"].toString() == QLatin1String("error")) {
        finish(1, QStringLiteral("%1: %2").arg(code, info["description"].toString()));
        return;
    }
    // m_publishing lets only the first start through; a second would restart the clock and begin
    // another chain of timers beside the first.
    if (code == QLatin1String(rtmp::status::publishStart) && !m_options.publish.isEmpty() &&
        !m_publishing) {
        m_publishing = true;
        m_clock.start();
        sendDueTags();
    }
}

void Session::sendDueTags() {
    // A timer set before finish can still fire afterwards, so the state is checked on each entry.
    if (m_finishing || !m_stream) {
        return;
    }
    const qint64 base = m_options.tags.isEmpty() ? 0 : m_options.tags.first().timestamp;
    while (m_nextTag < m_options.tags.size()) {
        const FlvTag& tag = m_options.tags.at(m_nextTag);
        // Tags are paced relative to the first one. With timestamps 5000 and 5040, the second is
        // due at 40 ms; if the clock reads 15, the timer waits 25. The signed 64-bit difference
        // lets a tag older than the first come out negative, so it is sent at once. The timestamps
        // sent stay those of the file.
        const qint64 due = qint64(tag.timestamp) - base;
        const qint64 now = m_clock.elapsed();
        if (due > now) {
            QTimer::singleShot(int(due - now), this, &Session::sendDueTags);
            return;
        }
        switch (tag.type) {
        case 8:
            m_stream->sendAudio(tag.timestamp, tag.payload);
            ++m_audio;
            break;
        case 9:
            m_stream->sendVideo(tag.timestamp, tag.payload);
            ++m_video;
            break;
        // For tags from flv::parse this is type 18, since it keeps only 8, 9 and 18.
        default:
            m_stream->sendData(tag.timestamp, tag.payload);
            ++m_data;
            break;
        }
        ++m_nextTag;
    }
    print("{\"publish\":" + quote(m_options.publish) + ",\"audio\":" + QByteArray::number(m_audio) +
          ",\"video\":" + QByteArray::number(m_video) + ",\"data\":" + QByteArray::number(m_data) +
          '}');
    // Reached once the last tag is out, or straight away when there are no tags.
    finish(0);
}

void Session::printPlayCounts() {
    print("{\"play\":" + quote(m_options.play) + ",\"audio\":" + QByteArray::number(m_audio) +
          ",\"video\":" + QByteArray::number(m_video) + '}');
}

void Session::readInput() {
    char chunk[4096];
    // One read per activation: a second could block on a terminal or pipe, and the notifier fires
    // again while data remains.
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n > 0) {
        m_inputBuffer.append(chunk, n);
        qsizetype newline;
        // Only complete lines are handled; a partial one waits in the buffer for the next read,
        // however the chunks happen to be cut.
        while ((newline = m_inputBuffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_inputBuffer.left(newline);
            m_inputBuffer.remove(0, newline + 1);
            handleLine(line);
        }
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    // End of input (or an input we cannot read, which ends it as well).
    m_input->setEnabled(false);
    // The last line may lack its newline and is handled all the same.
    if (!m_inputBuffer.isEmpty()) {
        handleLine(std::exchange(m_inputBuffer, {}));
    }
    m_inputEnded = true;
    if (m_options.exitOnEof && m_connected) {
        finish(0);
    }
}

void Session::handleLine(const QByteArray& line) {
    // Blank lines count too, so the number in an error matches the line in the input.
    ++m_inputLine;
    if (line.trimmed().isEmpty()) {
        return;
    }
    const auto reject = [this](const QString& why) {
        printError(QStringLiteral("input line %1 skipped: %2").arg(m_inputLine).arg(why));
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError) {
        return reject(error.errorString());
    }
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value("call").isString() ||
        object.value("call").toString().isEmpty()) {
        return reject(QStringLiteral("expected {\"call\":NAME,\"args\":[...]}"));
    }
    const QJsonValue args = object.value("args");
    // Leaving out "args" means no arguments, whereas any other type than an array is rejected.
    if (!args.isUndefined() && !args.isArray()) {
        return reject(QStringLiteral("\"args\" must be an array"));
    }
    // "result" counts as false unless it is a JSON true.
    PendingCall call{object.value("call").toString(), {}, object.value("result").toBool()};
    for (const auto& value : args.toArray()) {
        call.arguments.append(amfjson::fromJson(value));
    }
    if (m_connected) {
        sendCall(call);
    } else {
        m_queued.append(call); // sent once the connection is up
    }
}

void Session::sendCall(const PendingCall& call) {
    if (!call.wantsResult) {
        m_connection.call(call.name, call.arguments);
        return;
    }
    // The reply comes after this function has returned, so the callback keeps its own copy of the
    // name instead of the reference.
    const QString name = call.name;
    m_connection.call(
        call.name, call.arguments, [this, name](bool ok, const QList<AmfValue>& values) {
            print("{\"result\":" + quote(name) + ",\"ok\":" + (ok ? "true" : "false") +
                  ",\"values\":" + toJson(values) + '}');
        });
}

void Session::finish(int exitCode, const QString& message) {
    if (m_finishing) {
        return;
    }
    // Set before anything is closed, because closing can bring statuses that lead back here. The
    // first caller decides the exit code.
    m_finishing = true;
    m_countTimer.stop();
    if (!message.isEmpty()) {
        printError(message);
    }
    // Prints the final totals, including what came in since the last tick of the timer.
    if (!m_options.play.isEmpty() && m_stream) {
        printPlayCounts();
    }
    if (!m_connected) {
        // Goes through the event loop even without a delay, so finished is not emitted while start
        // or a status handler is still running.
        QTimer::singleShot(0, this, [this, exitCode] { emit finished(exitCode); });
        return;
    }
    if (m_stream) {
        m_stream->close();
    }
    for (const auto& object : m_sharedObjects) {
        object->close();
    }
    // The stream and the shared objects use this connection, so it is closed after them.
    m_connection.close();
    QTimer::singleShot(closeGraceMs, this, [this, exitCode] { emit finished(exitCode); });
}
