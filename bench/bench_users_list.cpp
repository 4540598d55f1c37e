// One users refresh (rows from the records, order, difference into the
// model) beside the bare sort of the same rows' key pairs, at room sizes
// from a busy room to a very busy one: unchanged, and with a seventh of the
// room changing broadcast state on every refresh. The records are the ones
// the dev messaging server puts in the room's users object.

#include "BenchTable.h"
#include "UsersList.h"
#include "messaging/ChatUser.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <algorithm>
#include <utility>
#include <vector>

using rtmp::AmfObject;
using rtmp::AmfValue;

namespace {

using SlotMap = QMap<QString, AmfValue>;
using KeyPair = std::pair<QString, QString>; // gender key, user key

const char* const countries[][2] = {
    {"DE", "Germany"}, {"IT", "Italy"}, {"BR", "Brazil"}, {"IN", "India"}, {"US", "United States"}};

ChatUser member(int i, bool streaming) {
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

QString slotName(int i) {
    return QStringLiteral("slot%1").arg(i);
}

SlotMap room(int users) {
    SlotMap slotMap;
    for (int i = 0; i < users; ++i) {
        slotMap.insert(slotName(i), AmfValue(member(i, i % 7 == 0).userRecord()));
    }
    return slotMap;
}

// The same room after a seventh of it changed broadcast state: as in the
// users object, only their slots hold new records.
SlotMap changedRoom(const SlotMap& before, int users) {
    SlotMap slotMap = before;
    for (int i = 0; i < users; i += 7) {
        slotMap.insert(slotName(i), AmfValue(member(i, false).userRecord()));
    }
    return slotMap;
}

// The key pairs the list orders by, in the slots' order.
std::vector<KeyPair> keyPairs(const SlotMap& slotMap) {
    std::vector<KeyPair> keys;
    keys.reserve(slotMap.size());
    for (const AmfValue& record : slotMap) {
        keys.emplace_back(UsersList::genderSort(record), UsersList::userSort(record));
    }
    return keys;
}

void sortKeys(std::vector<KeyPair>& keys) {
    std::sort(keys.begin(), keys.end(), [](const KeyPair& a, const KeyPair& b) {
        const int gender = QString::compare(a.first, b.first, Qt::CaseSensitive);
        if (gender != 0) {
            return gender > 0;
        }
        return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
    });
}

void measure(int users, bool changing) {
    const SlotMap first = room(users);
    const SlotMap second = changing ? changedRoom(first, users) : first;
    const std::vector<KeyPair> firstKeys = keyPairs(first);
    const std::vector<KeyPair> secondKeys = keyPairs(second);

    UsersList list;
    list.updateUsers(first);
    QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
    // Enough refreshes per timed run that the clock's grain does not count.
    const int refreshes = std::max(4, 200000 / users);
    bool flip = false;
    const bench::Paired result = bench::paired(
        15,
        [&] {
            for (int i = 0; i < refreshes; ++i) {
                flip = !flip;
                list.updateUsers(flip ? second : first);
            }
        },
        [&] {
            for (int i = 0; i < refreshes; ++i) {
                flip = !flip;
                std::vector<KeyPair> keys = flip ? secondKeys : firstKeys;
                sortKeys(keys);
            }
        });
    if (!reset.isEmpty()) {
        std::fprintf(stderr, "a refresh reset the model\n");
    }
    const auto ms = [&](double seconds) {
        return QStringLiteral("%1 ms").arg(seconds / refreshes * 1e3, 0, 'f', 2);
    };
    bench::printRow(QStringLiteral("users list refresh, %1 users, %2")
                        .arg(users)
                        .arg(changing ? "changing" : "unchanged"),
                    ms(result.oursSeconds), ms(result.anchorSeconds) + " (std::sort of key pairs)",
                    result.ratio);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    for (int users : {1000, 5000, 20000}) {
        for (bool changing : {false, true}) {
            measure(users, changing);
        }
    }
    return 0;
}
