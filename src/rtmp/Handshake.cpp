/*
 * Runs the handshake as a state machine fed by consume(), which leaves the input alone until a
 * whole step has arrived and then removes just that step's bytes. A client calls start() for its
 * opening bytes, while a server makes its own packet inside consume() once the hello is there. A
 * wrong version byte moves either role to Failed, after which consume() returns nothing.
 */
#include "Handshake.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtEndian>

namespace rtmp {

Handshake::Handshake(Role role)
    : m_role(role)
    , m_stage(role == Role::Client ? Stage::AwaitServerReply : Stage::AwaitClientHello) {}

QByteArray Handshake::makePacket() {
    // Time, then four zero bytes: the zeros tell the peer this is the simple
    // handshake without digests.
    QByteArray packet(packetSize, Qt::Uninitialized);
    qToBigEndian(quint32(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFFFF), packet.data());
    qToBigEndian(quint32(0), packet.data() + 4);
    QRandomGenerator* random = QRandomGenerator::global();
    // Fills the rest in steps of four; 1536 - 8 is a multiple of 4, so the last write ends exactly
    // at the end of the packet.
    for (qsizetype i = 8; i < packetSize; i += 4) {
        qToBigEndian(random->generate(), packet.data() + i);
    }
    return packet;
}

bool Handshake::checkVersion(char received) {
    if (quint8(received) != version) {
        m_stage = Stage::Failed;
        m_error = QStringLiteral("peer speaks RTMP version %1, not %2")
                      .arg(quint8(received))
                      .arg(version);
        return false;
    }
    return true;
}

QByteArray Handshake::start() {
    if (m_role != Role::Client) {
        return {};
    }
    m_own = makePacket();
    return char(version) + m_own;
}

QByteArray Handshake::consume(QByteArray& input) {
    switch (m_stage) {
    case Stage::AwaitServerReply: {
        // One version byte and two packets: 3073 bytes must be present before anything is taken.
        if (input.size() < 1 + 2 * packetSize) {
            return {};
        }
        if (!checkVersion(input[0])) {
            return {};
        }
        // C2 echoes S1; S2 (the echo of our C1) is not checked, since some
        // servers answer with their own bytes there.
        const QByteArray c2 = input.mid(1, packetSize);
        input.remove(0, 1 + 2 * packetSize);
        m_stage = Stage::Done;
        return c2;
    }
    case Stage::AwaitClientHello: {
        if (input.size() < 1 + packetSize) {
            return {};
        }
        if (!checkVersion(input[0])) {
            return {};
        }
        const QByteArray c1 = input.mid(1, packetSize);
        input.remove(0, 1 + packetSize);
        m_own = makePacket();
        m_stage = Stage::AwaitClientAck;
        return char(version) + m_own + c1;
    }
    // Each call makes at most one step, so a C2 that arrived together with the hello is taken by
    // the next call.
    case Stage::AwaitClientAck:
        if (input.size() < packetSize) {
            return {};
        }
        input.remove(0, packetSize);
        m_stage = Stage::Done;
        return {};
    case Stage::Done:
    case Stage::Failed:
        break;
    }
    return {};
}

} // namespace rtmp
