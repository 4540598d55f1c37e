// A join of a busy room, from the connection's success to the users list's
// rows: the users shared object's first message (use success, clear, and
// one change holding every slot, as the dev messaging server sends it)
// decoded, applied to the slots as the shared object applies it, and the
// users list refreshed into its model; beside librtmp's AMF decoder reading
// the same message and std::sort ordering the users' key pairs. The view
// that draws the rows is not part of either side.
//
//     bench_room_join [users, default 5000]

#include "BenchTable.h"
#include "RoomUsers.h"
#include "SharedObjectMessage.h"

#include <QCoreApplication>
#include <QtEndian>

#include <librtmp/amf.h>

#include <cstdio>
#include <cstring>
#include <optional>

using rtmp::AmfValue;
using rtmp::RtmpMessage;
using rtmp::SharedObjectMessage;

namespace {

RtmpMessage joinMessage(const bench::SlotMap& slotMap) {
    SharedObjectMessage message;
    message.name = QStringLiteral("users");
    message.version = 1;
    message.events.append(SharedObjectMessage::event(SharedObjectMessage::UseSuccess));
    message.events.append(SharedObjectMessage::event(SharedObjectMessage::Clear));
    SharedObjectMessage::Event change = SharedObjectMessage::event(SharedObjectMessage::Change);
    for (auto it = slotMap.cbegin(); it != slotMap.cend(); ++it) {
        change.values.append({it.key(), it.value()});
    }
    message.events.append(change);
    return message.encode();
}

// Our side: what the client does with the message, up to the model's rows.
qsizetype joinOurs(const RtmpMessage& message) {
    const std::optional<SharedObjectMessage> decoded = SharedObjectMessage::decode(message);
    if (!decoded) {
        return -1;
    }
    // As SharedObject::handleMessage applies the events.
    bench::SlotMap slotMap;
    for (const SharedObjectMessage::Event& event : decoded->events) {
        if (event.type == SharedObjectMessage::Clear) {
            slotMap.clear();
        } else if (event.type == SharedObjectMessage::Change) {
            for (const auto& [key, value] : event.values) {
                slotMap.insert(key, value);
            }
        }
    }
    UsersList list;
    list.updateUsers(slotMap);
    return list.model()->rowCount();
}

const AMFObjectProperty* member(AMFObject* record, const char* name) {
    AVal key{const_cast<char*>(name), int(std::strlen(name))};
    const AMFObjectProperty* found = AMF_GetProp(record, &key, -1);
    return found->p_type == AMF_INVALID ? nullptr : found;
}

bool isTrue(AMFObject* record, const char* name) {
    const AMFObjectProperty* found = member(record, name);
    return found && found->p_type == AMF_BOOLEAN && found->p_vu.p_number != 0;
}

QString text(AMFObject* record, const char* name) {
    const AMFObjectProperty* found = member(record, name);
    return found && found->p_type == AMF_STRING
               ? QString::fromUtf8(found->p_vu.p_aval.av_val, found->p_vu.p_aval.av_len)
               : QString();
}

// The users list's key pair of one record, from librtmp's properties.
bench::KeyPair keyPair(AMFObject* record) {
    const QString gender = text(record, "gender");
    const bool female = gender == u"female";
    const bool male = gender == u"male";
    const bool streaming = isTrue(record, "streaming");
    int zeros = streaming ? (female ? 19 : male ? (isTrue(record, "safeCam") ? 9 : 8) : 0) : 7;
    const QString prefix = isTrue(record, "userReg") ? QString(zeros, u'0') : QStringLiteral("z");
    return {female ? QStringLiteral("1")
            : male ? QStringLiteral("0")
                   : QString(),
            prefix + text(record, "UserName")};
}

// The anchor: librtmp decodes the message's change event, the key pairs
// are taken from its properties and sorted.
qsizetype joinAnchor(const QByteArray& payload) {
    const char* data = payload.constData();
    qsizetype at = 2 + qFromBigEndian<quint16>(data) + 12; // name, version, flags, reserved
    qsizetype rows = 0;
    while (at + 5 <= payload.size()) {
        const quint8 type = quint8(data[at]);
        const qsizetype length = qFromBigEndian<quint32>(data + at + 1);
        at += 5;
        if (type == SharedObjectMessage::Change) {
            AMFObject slotObject;
            if (AMF_Decode(&slotObject, data + at, int(length), TRUE) != length) {
                return -1;
            }
            std::vector<bench::KeyPair> keys;
            keys.reserve(size_t(slotObject.o_num));
            for (int i = 0; i < slotObject.o_num; ++i) {
                if (slotObject.o_props[i].p_type == AMF_OBJECT) {
                    keys.push_back(keyPair(&slotObject.o_props[i].p_vu.p_object));
                }
            }
            bench::sortKeys(keys);
            rows = qsizetype(keys.size());
            AMF_Reset(&slotObject);
        }
        at += length;
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int users = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const RtmpMessage message = joinMessage(bench::room(users));
    qsizetype ours = 0;
    qsizetype theirs = 0;
    const bench::Paired result = bench::paired(
        15, [&] { ours = joinOurs(message); }, [&] { theirs = joinAnchor(message.payload); });
    if (ours != users || theirs != users) {
        qFatal("the join showed %lld and %lld of %d users", qlonglong(ours), qlonglong(theirs),
               users);
    }
    const auto ms = [](double seconds) {
        return QStringLiteral("%1 ms").arg(seconds * 1e3, 0, 'f', 2);
    };
    bench::printRow(QStringLiteral("room join, %1 users (%2 kB), message to the users list's rows")
                        .arg(users)
                        .arg(message.payload.size() / 1000),
                    ms(result.oursSeconds),
                    ms(result.anchorSeconds) + QStringLiteral(" (librtmp decode, std::sort)"),
                    result.ratio);
    return 0;
}
