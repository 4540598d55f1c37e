/*
 * Turns the AMF0 value list of a command body into a Command and back. Decoding assigns the values
 * by position, and encoding writes them in that same order.
 */
#include "Command.h"

#include "Amf0.h"

namespace rtmp {

std::optional<QList<AmfValue>> decodeMessageValues(const RtmpMessage& message, QString* error) {
    qsizetype skip = 0;
    // An empty payload keeps skip at 0, so the size handed to the decoder cannot become -1.
    if (message.type == RtmpMessage::Amf3Command || message.type == RtmpMessage::Amf3Data) {
        skip = message.payload.isEmpty() ? 0 : 1;
    }
    return amf0::decodeAll(message.payload.constData() + skip, message.payload.size() - skip,
                           error);
}

std::optional<Command> Command::decode(const RtmpMessage& message, QString* error) {
    auto values = decodeMessageValues(message, error);
    if (!values) {
        return std::nullopt;
    }
    if (values->isEmpty() || !values->first().isString()) {
        if (error) {
            *error = QStringLiteral("command without a name");
        }
        return std::nullopt;
    }
    Command command;
    command.name = values->first().toString();
    // Trailing values may be missing and then keep the defaults: a body with only a name gives
    // transaction id 0, a null object and no arguments.
    if (values->size() > 1) {
        command.transactionId = values->at(1).toNumber();
    }
    if (values->size() > 2) {
        command.commandObject = values->at(2);
    }
    if (values->size() > 3) {
        // Removing the first three leaves the arguments, so five values give two.
        values->remove(0, 3);
        command.arguments = std::move(*values);
    }
    return command;
}

RtmpMessage Command::encode(quint32 streamId, quint32 chunkStreamId) const {
    Amf0Writer writer;
    writer.write(name);
    writer.write(transactionId);
    writer.write(commandObject);
    for (const AmfValue& argument : arguments) {
        writer.write(argument);
    }
    RtmpMessage message;
    message.type = RtmpMessage::Amf0Command;
    message.streamId = streamId;
    message.chunkStreamId = chunkStreamId;
    message.payload = writer.data();
    return message;
}

} // namespace rtmp
