#pragma once

#include "AmfValue.h"
#include "ClientBuffer.h"
#include "RtmpMessage.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace rtmp {

class NetConnection;

// One media stream over a connected NetConnection. Construction asks the
// server for a stream (createStream); play, publish and the media sent
// before the answer wait for it. Media goes out and comes in as raw FLV-tag
// bodies (types 8, 9, 18) on the stream's own chunk streams.
//
// A playing stream is a live player with a client buffer (ClientBuffer):
// received audio and video are held and leave as audioReceived /
// videoReceived at play time; status() carries, besides the server's codes,
// "NetStream.Buffer.Full" and "NetStream.Buffer.Empty" raised here.
class NetStream : public QObject {
    Q_OBJECT

public:
    explicit NetStream(NetConnection* connection, QObject* parent = nullptr);
    ~NetStream() override;

    // Media held before playing starts (and again after the buffer ran
    // dry), in milliseconds; the server is told it too.
    void setBufferTime(quint32 milliseconds);
    quint32 bufferTime() const { return m_buffer.bufferTime(); }
    // Held media beyond this is dropped, oldest first; 0 keeps everything.
    void setMaxBufferTime(quint32 milliseconds);
    // When no one hears the sound, audio leaves with the next video instead
    // of at its own time, in the same turn of the event loop.
    void setAudioHeard(bool heard) { m_audioHeard = heard; }
    quint32 maxBufferTime() const { return m_buffer.maxBufferTime(); }
    // Milliseconds of media held and not yet played.
    quint32 bufferLength() const;
    void play(const QString& name, double start = -1);
    void receiveAudio(bool on);
    void receiveVideo(bool on);
    void publish(const QString& name, const QString& type = QStringLiteral("live"));
    void sendAudio(quint32 timestamp, const QByteArray& payload);
    void sendVideo(quint32 timestamp, const QByteArray& payload);
    void sendData(quint32 timestamp, const QByteArray& payload);
    // Stops playing or publishing, drops what the buffer holds and gives the
    // stream back to the server.
    void close();

    quint32 streamId() const { return m_streamId; }

signals:
    void ready(quint32 streamId);
    void status(const QString& code, const rtmp::AmfValue& info);
    void audioReceived(quint32 timestamp, const QByteArray& payload);
    void videoReceived(quint32 timestamp, const QByteArray& payload);
    void dataReceived(quint32 timestamp, const QByteArray& payload);
    // User control events for this stream: begin, end of file, dry, recorded.
    void streamEvent(quint16 event);

private:
    friend class NetConnection;

    void whenReady(std::function<void()> action);
    void sendCommand(const QString& name, const QList<AmfValue>& arguments);
    void sendMedia(quint8 type, quint32 csid, quint32 timestamp, const QByteArray& payload);
    void handleMessage(const RtmpMessage& message);
    void handleUserControl(quint16 event);
    void connectionLost();
    void hold(quint8 type, quint32 timestamp, const QByteArray& payload);
    void releaseDue();
    void dropBuffer();

    QPointer<NetConnection> m_connection;
    bool m_audioHeard = true;
    quint32 m_streamId = 0;
    ClientBuffer m_buffer;
    QElapsedTimer m_clock;
    QTimer m_releaseTimer;
    // Grows whenever the buffer is dropped, so a release loop notices that
    // a status handler started over.
    quint64 m_bufferGeneration = 0;
    QList<std::function<void()>> m_waiting;
};

} // namespace rtmp
