#pragma once

#include "AmfValue.h"
#include "RtmpMessage.h"

#include <QList>
#include <QString>

#include <optional>

namespace rtmp {

// The body of a shared object message (type 19, or 16 with one leading
// format byte): the object's name, version, flags, then events to the end.
// Events of unknown types are skipped by their length.
struct SharedObjectMessage {
    enum EventType : quint8 {
        Use = 1,
        Release = 2,
        RequestChange = 3,
        Change = 4,
        Success = 5,
        SendMessage = 6,
        Status = 7,
        Clear = 8,
        Remove = 9,
        RequestRemove = 10,
        UseSuccess = 11,
    };

    struct Event {
        quint8 type = 0;
        // Change and RequestChange: slot names and values. Success, Remove
        // and RequestRemove: the one slot name in key.
        QList<AmfMember> values;
        QString key;
        // SendMessage: the handler name and its arguments.
        QString handler;
        QList<AmfValue> arguments;
        // Status: code and level.
        QString code;
        QString level;
    };

    QString name;
    quint32 version = 0;
    bool persistent = false;
    QList<Event> events;

    static std::optional<SharedObjectMessage> decode(const RtmpMessage& message,
                                                     QString* error = nullptr);
    RtmpMessage encode(quint32 chunkStreamId = RtmpMessage::CommandChunkStream) const;

    static Event event(quint8 type, const QString& key = {});
};

} // namespace rtmp
