/*
 * Converts between the payload bytes of a shared object message and SharedObjectMessage. decode()
 * reads the header, then walks the events by their declared lengths and gives each body to
 * readEvent() through a reader of its own. encode() writes the same layout, building each body
 * first because its length goes ahead of it. Both sides switch on the event type, so a new type
 * with a body needs a case in readEvent() and in encode(), and must lie within the range decode()
 * keeps.
 */
#include "SharedObjectMessage.h"

#include "Amf0.h"

namespace rtmp {

namespace {
constexpr quint32 persistentFlag = 2;

// Fills the fields that event.type calls for, so the caller sets the type first. False means the
// body ended early or could not be read. Bytes left over after a single key or a status are
// ignored.
bool readEvent(Amf0Reader& body, SharedObjectMessage::Event& event) {
    switch (event.type) {
    case SharedObjectMessage::Change:
    case SharedObjectMessage::RequestChange:
        // The pairs carry no count and run to the end of the body; an empty body is a valid event
        // without slots.
        while (!body.atEnd()) {
            AmfMember& slot = event.values.emplaceBack();
            if (!body.readShortString(slot.first) || !body.read(slot.second)) {
                return false;
            }
        }
        return true;
    case SharedObjectMessage::Success:
    case SharedObjectMessage::Remove:
    case SharedObjectMessage::RequestRemove:
        if (auto key = body.readShortString()) {
            event.key = *key;
            return true;
        }
        return false;
    case SharedObjectMessage::SendMessage: {
        // The handler name is a full AMF value with its type marker, where slot names and status
        // fields are bare short strings.
        auto handler = body.read();
        if (!handler) {
            return false;
        }
        event.handler = handler->toString();
        while (!body.atEnd()) {
            auto argument = body.read();
            if (!argument) {
                return false;
            }
            event.arguments.append(std::move(*argument));
        }
        return true;
    }
    case SharedObjectMessage::Status: {
        const auto code = body.readShortString();
        // The level is read only when the code was, so testing the level alone covers both.
        const auto level = code ? body.readShortString() : std::nullopt;
        if (!level) {
            return false;
        }
        event.code = *code;
        event.level = *level;
        return true;
    }
    default:
        return true; // no body of interest, or an unknown type: skipped
    }
}
} // namespace

// Complete as returned for types with no body or only a key; for the others the caller fills in
// the remaining fields.
SharedObjectMessage::Event SharedObjectMessage::event(quint8 type, const QString& key) {
    Event e;
    e.type = type;
    e.key = key;
    return e;
}

std::optional<SharedObjectMessage> SharedObjectMessage::decode(const RtmpMessage& message,
                                                               QString* error) {
    const qsizetype skip = message.type == RtmpMessage::Amf3SharedObject ? 1 : 0;
    // The events are read apart but are one message to the bounds.
    AmfBudget budget;
    // Start and length are both clamped: an empty payload with skip 1 gives offset 0 and length 0,
    // not a negative length.
    Amf0Reader reader(message.payload.constData() + qMin(skip, message.payload.size()),
                      qMax<qsizetype>(0, message.payload.size() - skip), budget);
    auto failed = [&](const QString& why) -> std::optional<SharedObjectMessage> {
        if (error) {
            *error = reader.error().isEmpty() ? why : reader.error();
        }
        return std::nullopt;
    };

    SharedObjectMessage result;
    const auto name = reader.readShortString();
    const auto version = name ? reader.readU32() : std::nullopt;
    const auto flags = version ? reader.readU32() : std::nullopt;
    const auto reserved = flags ? reader.readU32() : std::nullopt;
    // Each header read runs only if the one before succeeded, so the last one stands for all four.
    // The reserved word is read just to move past it.
    if (!reserved) {
        return failed(QStringLiteral("truncated shared object header"));
    }
    result.name = *name;
    result.version = *version;
    result.persistent = (*flags & persistentFlag) != 0;

    while (!reader.atEnd()) {
        const auto type = reader.readU8();
        const auto length = type ? reader.readU32() : std::nullopt;
        if (!length) {
            return failed(QStringLiteral("truncated shared object event"));
        }
        // Must come before the body reader is made, which takes the length as given. With 10 bytes
        // left, a length of 11 fails here.
        if (qint64(*length) > reader.remaining()) {
            return failed(QStringLiteral("event length %1 exceeds the message").arg(*length));
        }
        // The reader's position does not count the skipped format byte, so it is added back. With
        // the name "so" the header takes 16 bytes and the first event's type and length 5 more:
        // the body starts at payload byte 21, or 22 with the format byte.
        const char* start = message.payload.constData() + skip + reader.position();
        Amf0Reader body(start, qsizetype(*length), budget);
        Event event;
        event.type = *type;
        if (!readEvent(body, event)) {
            return failed(body.error());
        }
        // Moves by the declared length, not by what readEvent() consumed, so the next event is
        // found even after an unknown type.
        reader.skip(qsizetype(*length));
        if (event.type >= Use && event.type <= UseSuccess) {
            result.events.append(std::move(event));
        }
    }
    return result;
}

RtmpMessage SharedObjectMessage::encode(quint32 chunkStreamId) const {
    Amf0Writer out;
    out.writeShortString(name);
    out.writeU32(version);
    out.writeU32(persistent ? persistentFlag : 0);
    out.writeU32(0);
    for (const Event& event : events) {
        // Built apart to learn its size. Remove of "u1" gives a 4-byte body, so the event takes 1
        // + 4 + 4 = 9 bytes. Types without a case below go out with length 0.
        Amf0Writer body;
        switch (event.type) {
        case Change:
        case RequestChange:
            for (const auto& [key, value] : event.values) {
                body.writeShortString(key);
                body.write(value);
            }
            break;
        case Success:
        case Remove:
        case RequestRemove:
            body.writeShortString(event.key);
            break;
        case SendMessage:
            body.write(event.handler);
            for (const AmfValue& argument : event.arguments) {
                body.write(argument);
            }
            break;
        case Status:
            body.writeShortString(event.code);
            body.writeShortString(event.level);
            break;
        default:
            break;
        }
        out.writeU8(event.type);
        out.writeU32(quint32(body.data().size()));
        out.writeRaw(body.data());
    }
    RtmpMessage message;
    message.type = RtmpMessage::Amf0SharedObject;
    message.chunkStreamId = chunkStreamId;
    message.payload = out.data();
    return message;
}

} // namespace rtmp
