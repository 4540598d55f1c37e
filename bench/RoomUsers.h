#pragma once

// The users of a busy room as the dev messaging server records them, and
// the key pairs the users list orders them by, shared by the benchmarks of
// the users list and of a room join.

#include "Amf0.h"
#include "UsersList.h"
#include "messaging/ChatUser.h"

#include <QMap>
#include <QString>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace bench {

using SlotMap = QMap<QString, rtmp::AmfValue>;
using KeyPair = std::pair<QString, QString>; // gender key, user key

inline ChatUser roomMember(int i, bool streaming) {
    static const char* const countries[][2] = {{"DE", "Germany"},
                                               {"IT", "Italy"},
                                               {"BR", "Brazil"},
                                               {"IN", "India"},
                                               {"US", "United States"}};
    ChatUser user;
    user.registered = i % 2 == 0;
    user.name = (user.registered ? QStringLiteral("@User%1") : QStringLiteral("guest%1")).arg(i);
    user.deviceId = QStringLiteral("device-%1").arg(i);
    user.picUrl = QStringLiteral("http://127.0.0.1:9/pics/%1.png").arg(i);
    user.likes = i % 100;
    user.streaming = streaming;
    const auto& country = countries[i % std::size(countries)];
    user.connectRecord.set("myGender", i % 3 ? "male" : "female");
    user.connectRecord.set("myCountryCode", country[0]);
    user.connectRecord.set("myCountry", country[1]);
    user.connectRecord.set("safeCam", i % 5 == 0);
    return user;
}

inline QString slotName(int i) {
    return QStringLiteral("slot%1").arg(i);
}

// A room of `users`, a seventh of them broadcasting.
inline SlotMap room(int users) {
    SlotMap slotMap;
    for (int i = 0; i < users; ++i) {
        slotMap.insert(slotName(i), rtmp::AmfValue(roomMember(i, i % 7 == 0).userRecord()));
    }
    return slotMap;
}

// The slots as a client holds them: the records that changed since `before`
// (all of them without it) come in one message and are read from it, as the
// users object's change events bring them.
inline SlotMap received(const SlotMap& slotMap, const SlotMap& before = {}) {
    QList<QString> changed;
    QList<rtmp::AmfValue> records;
    for (auto it = slotMap.cbegin(); it != slotMap.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || !(old.value() == it.value())) {
            changed.append(it.key());
            records.append(it.value());
        }
    }
    const auto decoded = rtmp::amf0::decodeAll(rtmp::amf0::encode(records));
    SlotMap result = before.isEmpty() ? slotMap : before;
    for (qsizetype i = 0; i < changed.size(); ++i) {
        result.insert(changed[i], decoded->at(i));
    }
    return result;
}

// The key pairs the list orders by, in the slots' order.
inline std::vector<KeyPair> keyPairs(const SlotMap& slotMap) {
    std::vector<KeyPair> keys;
    keys.reserve(slotMap.size());
    for (const rtmp::AmfValue& record : slotMap) {
        keys.emplace_back(UsersList::genderSort(record), UsersList::userSort(record));
    }
    return keys;
}

// The list's order on the key pairs, as a plain sort: women ("1") before
// men ("0"), then by the user key ignoring case.
inline void sortKeys(std::vector<KeyPair>& keys) {
    std::sort(keys.begin(), keys.end(), [](const KeyPair& a, const KeyPair& b) {
        const int gender = QString::compare(a.first, b.first, Qt::CaseSensitive);
        if (gender != 0) {
            return gender > 0;
        }
        return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
    });
}

} // namespace bench
