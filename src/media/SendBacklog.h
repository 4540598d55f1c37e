#pragma once

#include <QtGlobal>

#include <deque>

namespace media {

// How much media handed to a connection still waits for the link, in media
// time: the newest message's timestamp less that of the oldest one not yet
// written out, judged from the bytes the connection still holds.
class SendBacklog {
public:
    // RTMP's chunk headers on a message of `bodyBytes`, close enough.
    static qint64 wireBytes(qsizetype bodyBytes);

    void sent(quint32 timestamp, qsizetype bodyBytes);
    // Forgets the messages that are out.
    qint64 waitingMs(qint64 queuedBytes);
    void clear();

private:
    struct Message {
        quint32 timestamp;
        qint64 bytes;
    };
    std::deque<Message> m_messages;
    qint64 m_bytes = 0;
};

} // namespace media
