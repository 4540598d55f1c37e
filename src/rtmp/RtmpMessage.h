#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace rtmp {

// One assembled RTMP message, as the chunk stream delivers it and takes it.
struct RtmpMessage {
    enum Type : quint8 {
        SetChunkSize = 1,
        Abort = 2,
        Acknowledgement = 3,
        UserControl = 4,
        WindowAckSize = 5,
        SetPeerBandwidth = 6,
        Audio = 8,
        Video = 9,
        Amf3Data = 15,
        Amf3SharedObject = 16,
        Amf3Command = 17,
        Amf0Data = 18,
        Amf0SharedObject = 19,
        Amf0Command = 20,
        Aggregate = 22,
    };

    // Chunk stream ids this library sends on: protocol control on 2 as
    // required, commands on 3, and per-stream commands and media apart so
    // that a large video message never delays a command.
    enum ChunkStreamId : quint32 {
        ControlChunkStream = 2,
        CommandChunkStream = 3,
        AudioChunkStream = 4,
        DataChunkStream = 5,
        VideoChunkStream = 6,
        StreamCommandChunkStream = 8,
    };

    quint8 type = 0;
    quint32 timestamp = 0;
    quint32 streamId = 0;
    quint32 chunkStreamId = CommandChunkStream;
    QByteArray payload;

    static RtmpMessage control(Type type, const QByteArray& payload);
    static RtmpMessage controlU32(Type type, quint32 value);
    // Set peer bandwidth: the window and the limit type (2 = dynamic).
    static RtmpMessage peerBandwidth(quint32 window, quint8 limitType);
    // User control event with the usual 4-byte parameter (and an optional
    // second one, as Set Buffer Length carries).
    static RtmpMessage userControl(quint16 event, quint32 value);
    static RtmpMessage userControl(quint16 event, quint32 value, quint32 second);
};

enum UserControlEvent : quint16 {
    StreamBegin = 0,
    StreamEof = 1,
    StreamDry = 2,
    SetBufferLength = 3,
    StreamIsRecorded = 4,
    PingRequest = 6,
    PingResponse = 7,
};

} // namespace rtmp
