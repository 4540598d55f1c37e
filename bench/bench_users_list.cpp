// One users refresh (rows from the records, order, difference into the
// model) beside the bare sort of the same rows' key pairs, at room sizes
// from a busy room to a very busy one, with no record new, with a seventh of
// the room changing broadcast state on every refresh, and with every record
// new (every user's likes change). The records are the ones the dev
// messaging server puts in the room's users object.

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

enum class Change { None, Seventh, Every };

// The same room after some of it changed: as in the users object, only the
// changed slots hold new records.
SlotMap changedRoom(const SlotMap& before, int users, Change change) {
    SlotMap slotMap = before;
    if (change == Change::Seventh) {
        for (int i = 0; i < users; i += 7) {
            slotMap.insert(slotName(i), AmfValue(member(i, false).userRecord()));
        }
    } else if (change == Change::Every) {
        for (int i = 0; i < users; ++i) {
            ChatUser user = member(i, i % 7 == 0);
            user.likes += 1;
            slotMap.insert(slotName(i), AmfValue(user.userRecord()));
        }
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

const char* describe(Change change) {
    switch (change) {
    case Change::None:
        return "no record new";
    case Change::Seventh:
        return "a seventh of the records new";
    case Change::Every:
        return "every record new";
    }
    return "";
}

void measure(int users, Change change) {
    const SlotMap first = room(users);
    const SlotMap second = changedRoom(first, users, change);
    const std::vector<KeyPair> firstKeys = keyPairs(first);
    const std::vector<KeyPair> secondKeys = keyPairs(second);

    UsersList list;
    list.updateUsers(first);
    QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
    // Enough refreshes per timed run that the clock's grain does not count.
    const int refreshes = std::max(4, 200000 / users);
    // The anchor sorts copies made before its clock starts, of both rooms
    // in turn as the refreshes see them.
    std::vector<std::vector<KeyPair>> unsorted(static_cast<size_t>(refreshes));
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
            for (std::vector<KeyPair>& keys : unsorted) {
                sortKeys(keys);
            }
        },
        [&] {
            for (int i = 0; i < refreshes; ++i) {
                unsorted[size_t(i)] = i % 2 ? firstKeys : secondKeys;
            }
        });
    if (!reset.isEmpty()) {
        std::fprintf(stderr, "a refresh reset the model\n");
    }
    const auto ms = [&](double seconds) {
        return QStringLiteral("%1 ms").arg(seconds / refreshes * 1e3, 0, 'f', 2);
    };
    bench::printRow(
        QStringLiteral("users list refresh, %1 users, %2").arg(users).arg(describe(change)),
        ms(result.oursSeconds), ms(result.anchorSeconds) + " (std::sort of key pairs)",
        result.ratio);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    for (int users : {1000, 5000, 20000}) {
        for (Change change : {Change::None, Change::Seventh, Change::Every}) {
            measure(users, change);
        }
    }
    return 0;
}
