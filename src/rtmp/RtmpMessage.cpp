/*
 * Builds protocol control messages with big-endian payloads. Each builder ends in control(), which
 * leaves timestamp and stream id at 0 and selects the control chunk stream.
 */
#include "RtmpMessage.h"

#include <QtEndian>

namespace rtmp {

RtmpMessage RtmpMessage::control(Type type, const QByteArray& payload) {
    RtmpMessage message;
    message.type = type;
    message.chunkStreamId = ControlChunkStream;
    message.payload = payload;
    return message;
}

RtmpMessage RtmpMessage::controlU32(Type type, quint32 value) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return control(type, bytes);
}

RtmpMessage RtmpMessage::peerBandwidth(quint32 window, quint8 limitType) {
    QByteArray bytes(5, Qt::Uninitialized);
    qToBigEndian(window, bytes.data());
    bytes[4] = char(limitType);
    return control(SetPeerBandwidth, bytes);
}

RtmpMessage RtmpMessage::userControl(quint16 event, quint32 value) {
    QByteArray bytes(6, Qt::Uninitialized);
    qToBigEndian(event, bytes.data());
    // The event takes bytes 0 and 1, so the value starts at offset 2: event 3 with value 1 gives
    // 00 03 00 00 00 01. The overload below appends its second value at offset 6.
    qToBigEndian(value, bytes.data() + 2);
    return control(UserControl, bytes);
}

RtmpMessage RtmpMessage::userControl(quint16 event, quint32 value, quint32 second) {
    RtmpMessage message = userControl(event, value);
    QByteArray extra(4, Qt::Uninitialized);
    qToBigEndian(second, extra.data());
    message.payload.append(extra);
    return message;
}

} // namespace rtmp
