#pragma once

#include "ChunkStream.h"
#include "Command.h"
#include "Handshake.h"
#include "RtmpMessage.h"

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <functional>

// A media server for one player on loopback: it answers connect,
// createStream and play as a media server does, and the test sends the
// stream's media itself, as fast or as slow as the case needs. It may be
// moved to a thread of its own before listen(), so that a flood costs the
// player's thread nothing.
//
//     ScriptedMediaServer server;
//     server.onPlay = [&] { server.sendMedia(rtmp::RtmpMessage::Audio, 0, body); };
//     player.watch(server.url());
class ScriptedMediaServer : public QObject {
public:
    // Called on the server's thread at each play command.
    std::function<void()> onPlay;

    // On the server's thread; the port, 0 when it could not listen.
    quint16 listen();
    QString url() const; // rtmp://127.0.0.1:PORT/live
    int plays() const { return m_plays.load(); }

    // Media on the played stream; the socket's queue grows as needed.
    void sendMedia(quint8 type, quint32 timestamp, const QByteArray& payload);
    // The encoded bytes of a media message, for a caller that batches.
    QByteArray encodeMedia(quint8 type, quint32 timestamp, const QByteArray& payload);
    void write(const QByteArray& bytes);
    qint64 bytesToWrite() const { return m_socket ? m_socket->bytesToWrite() : 0; }
    // The player's connection, once it connected.
    QTcpSocket* socket() const { return m_socket; }

private:
    void accept();
    void onReadyRead();
    void answer(const rtmp::Command& command);
    void reply(const rtmp::Command& command, quint32 streamId);

    QTcpServer* m_tcp = nullptr;
    QTcpSocket* m_socket = nullptr;
    rtmp::Handshake m_handshake{rtmp::Handshake::Role::Server};
    rtmp::ChunkStream m_in;
    rtmp::ChunkStream m_out;
    QByteArray m_input;
    std::atomic<int> m_plays{0};
};
