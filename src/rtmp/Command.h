#pragma once

#include "AmfValue.h"
#include "RtmpMessage.h"

#include <QList>
#include <QString>

#include <optional>

namespace rtmp {

// A command message: name, transaction id, command object, arguments.
// Written as AMF0 (type 20); read from type 20 and from type 17, whose
// body is one format byte followed by the same AMF0 values.
struct Command {
    QString name;
    double transactionId = 0;
    AmfValue commandObject = AmfValue::null();
    QList<AmfValue> arguments;

    static std::optional<Command> decode(const RtmpMessage& message, QString* error = nullptr);
    RtmpMessage encode(quint32 streamId = 0,
                       quint32 chunkStreamId = RtmpMessage::CommandChunkStream) const;
};

// The AMF0 values of a command, data or shared object body, skipping the
// leading format byte that the AMF3 message types carry.
std::optional<QList<AmfValue>> decodeMessageValues(const RtmpMessage& message,
                                                   QString* error = nullptr);

} // namespace rtmp
