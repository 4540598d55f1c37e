// One users refresh (rows from the records, order, difference into the
// model) beside the bare sort of the same rows' key pairs, at room sizes
// from a busy room to a very busy one, with no record new, with a seventh of
// the room changing broadcast state on every refresh, and with every record
// new (every user's likes change). The records are the ones the dev
// messaging server puts in the room's users object, as the client reads
// them off the wire.

#include "BenchTable.h"
#include "RoomUsers.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <algorithm>
#include <utility>
#include <vector>

using bench::KeyPair;
using bench::SlotMap;
using bench::slotName;
using rtmp::AmfValue;

namespace {

enum class Change { None, Seventh, Every };

// The same room after some of it changed: as in the users object, only the
// changed slots hold new records.
SlotMap changedRoom(const SlotMap& before, int users, Change change) {
    SlotMap slotMap = before;
    if (change == Change::Seventh) {
        for (int i = 0; i < users; i += 7) {
            slotMap.insert(slotName(i), AmfValue(bench::roomMember(i, false).userRecord()));
        }
    } else if (change == Change::Every) {
        for (int i = 0; i < users; ++i) {
            ChatUser user = bench::roomMember(i, i % 7 == 0);
            user.likes += 1;
            slotMap.insert(slotName(i), AmfValue(user.userRecord()));
        }
    }
    return slotMap;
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
    const SlotMap first = bench::received(bench::room(users));
    const SlotMap second = bench::received(changedRoom(first, users, change), first);
    const std::vector<KeyPair> firstKeys = bench::keyPairs(first);
    const std::vector<KeyPair> secondKeys = bench::keyPairs(second);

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
                bench::sortKeys(keys);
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
