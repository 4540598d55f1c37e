/*
 * Watches the bytes of one connection beside the HTTP parser and refuses requests that pass the
 * limits. onReadyRead() peeks at new data and moves between two states: takeHead() collects a
 * head, startBody() reads its length, and the body is then only counted down until finishRequest()
 * expects the next head. refuse() cuts the parser off, answers in its place and enters a draining
 * state that ends when the timer aborts the connection.
 */
#include "RequestGuard.h"

#include "HttpAnswer.h"

#include <QLoggingCategory>
#include <QTcpSocket>

#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcRequestGuard, "brizzolan.devserver.web")

namespace {
// After a refusal, what the client still sends is read and dropped for a
// moment, so that closing does not reset the connection before the client
// has read the answer.
constexpr int drainMs = 2000;

// The value of a header field in a head already in lower case; null when absent.
QByteArray field(const QByteArray& head, const QByteArray& name) {
    // Starting the key with a line break keeps the name from matching inside the request line or
    // another field's value.
    const QByteArray key = "\r\n" + name + ':';
    const qsizetype at = head.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype from = at + key.size();
    const qsizetype end = head.indexOf("\r\n", from);
    return head.mid(from, end < 0 ? -1 : end - from).trimmed();
}
} // namespace

RequestGuard::RequestGuard(QTcpSocket* socket, const RequestLimits& limits, QObject* parser)
    : QObject(socket)
    , m_socket(socket)
    , m_limits(limits)
    , m_parser(parser) {
    connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::onReadyRead);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RequestGuard::onTimeout);
    m_timer.start(m_limits.timeoutMs);
}

void RequestGuard::onReadyRead() {
    if (m_state == State::Draining) {
        // The parser no longer reads; the bytes must not pile up here.
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        // In an open transaction the bytes read would stay buffered, hence the commit before this.
        m_socket->readAll();
        return;
    }
    // Only what the parser has not read yet: every byte is seen once.
    const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
    qsizetype at = 0;
    while (at < fresh.size()) {
        if (m_state == State::Head) {
            if (!takeHead(fresh, &at))
                return;
            continue;
        }
        // One read may hold the end of a body and the next head: with 10 bytes left and 25 fresh,
        // 10 are counted off and the other 15 go to takeHead().
        const qint64 taken = std::min<qint64>(m_bodyLeft, fresh.size() - at);
        at += taken;
        m_bodyLeft -= taken;
        if (m_bodyLeft == 0)
            finishRequest();
    }
}

bool RequestGuard::takeHead(const QByteArray& data, qsizetype* at) {
    const qsizetype before = m_head.size();
    // Caps what is copied at the limit plus the four bytes of the blank line, however much arrives
    // at once.
    const qsizetype room = m_limits.maxHeadBytes + 4 - before;
    m_head += data.mid(*at, std::min(room, data.size() - *at));
    // The end mark may be split between reads, so the search starts three bytes back. If 20 bytes
    // were held, ending in CR LF CR, and LF arrives, end is 17 and the position moves on by 17 + 4
    // - 20 = 1.
    const qsizetype end = m_head.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
    if (end < 0) {
        if (m_head.size() > m_limits.maxHeadBytes) {
            refuse(431, "request head larger than " + QByteArray::number(m_limits.maxHeadBytes) +
                            " bytes");
            return false;
        }
        *at = data.size();
        return true;
    }
    *at += end + 4 - before;
    m_head.truncate(end + 2);
    return startBody();
}

bool RequestGuard::startBody() {
    const QByteArray head = m_head.toLower();
    m_head.clear();
    // The body is followed by counting bytes, which a chunked body without a stated length does
    // not allow.
    if (!field(head, "transfer-encoding").isNull()) {
        refuse(411, "a body needs a Content-Length");
        return false;
    }
    const QByteArray length = field(head, "content-length");
    bool ok = true;
    m_bodyLeft = length.isNull() ? 0 : length.toLongLong(&ok);
    // ok is also false for a number too large for 64 bits.
    if (!ok || m_bodyLeft < 0) {
        refuse(400, "Content-Length is not a length");
        return false;
    }
    if (m_bodyLeft > m_limits.maxBodyBytes) {
        refuse(413, "body larger than " + QByteArray::number(m_limits.maxBodyBytes) + " bytes");
        return false;
    }
    if (m_bodyLeft == 0)
        finishRequest();
    else
        m_state = State::Body;
    return true;
}

void RequestGuard::finishRequest() {
    m_state = State::Head;
    // The timer restarts here and not on arriving bytes, so a client that sends slowly cannot
    // stretch its time. Waiting idle for the next request counts too.
    m_timer.start(m_limits.timeoutMs);
}

void RequestGuard::refuse(int status, const QByteArray& why) {
    qCInfo(lcRequestGuard).noquote() << "refused with" << status << ":" << why;
    // The order matters: the parser must stop reading before the state changes, and the state must
    // be Draining before onReadyRead() is called, so that it drops the pending bytes instead of
    // parsing them.
    disconnect(m_socket, &QTcpSocket::readyRead, m_parser, nullptr);
    m_state = State::Draining;
    onReadyRead();
    HttpAnswer::write(*m_socket, status, "text/plain", why, true);
    // Hands Qt's buffered answer to the system before the sending side is shut down; receiving
    // stays open for the drain.
    m_socket->flush();
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_timer.start(drainMs);
}

void RequestGuard::onTimeout() {
    if (m_state != State::Draining)
        qCInfo(lcRequestGuard) << "closed a connection without a whole request for"
                               << m_limits.timeoutMs << "ms";
    m_socket->abort();
}
