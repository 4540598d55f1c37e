#pragma once

#include <QByteArray>
#include <QString>

namespace rtmp {

// The simple RTMP handshake (version 3) for either side. The client sends
// C0+C1 at once and C2 after S0+S1+S2; the server answers C0+C1 with
// S0+S1+S2 and then waits for C2. Bytes that follow the handshake stay in
// the input buffer for the chunk stream.
class Handshake {
public:
    enum class Role { Client, Server };
    static constexpr qsizetype packetSize = 1536;
    static constexpr quint8 version = 3;

    explicit Handshake(Role role);

    // Client: C0+C1. Server: nothing, it speaks only when spoken to.
    QByteArray start();
    // Takes what the handshake needs from the front of input and returns
    // the bytes to send in reply (possibly none).
    QByteArray consume(QByteArray& input);

    bool isDone() const { return m_stage == Stage::Done; }
    bool hasFailed() const { return m_stage == Stage::Failed; }
    QString error() const { return m_error; }

private:
    enum class Stage { AwaitServerReply, AwaitClientHello, AwaitClientAck, Done, Failed };

    static QByteArray makePacket();
    bool checkVersion(char received);

    Role m_role;
    Stage m_stage;
    QByteArray m_own;
    QString m_error;
};

} // namespace rtmp
