#pragma once

#include "AmfValue.h"
#include "RtmpMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace rtmp {

class NetConnection;

// One media stream over a connected NetConnection. Construction asks the
// server for a stream (createStream); play, publish and the media sent
// before the answer wait for it. Media goes out and comes in as raw FLV-tag
// bodies (types 8, 9, 18) on the stream's own chunk streams.
class NetStream : public QObject {
    Q_OBJECT

public:
    explicit NetStream(NetConnection* connection, QObject* parent = nullptr);
    ~NetStream() override;

    // Buffer length the server is told before play, in milliseconds.
    void setBufferTime(quint32 milliseconds);
    quint32 bufferTime() const { return m_bufferTime; }
    void play(const QString& name, double start = -1);
    void receiveAudio(bool on);
    void receiveVideo(bool on);
    void publish(const QString& name, const QString& type = QStringLiteral("live"));
    void sendAudio(quint32 timestamp, const QByteArray& payload);
    void sendVideo(quint32 timestamp, const QByteArray& payload);
    void sendData(quint32 timestamp, const QByteArray& payload);
    // Stops playing or publishing and gives the stream back to the server.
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

    QPointer<NetConnection> m_connection;
    quint32 m_streamId = 0;
    quint32 m_bufferTime = 100;
    QList<std::function<void()>> m_waiting;
};

} // namespace rtmp
