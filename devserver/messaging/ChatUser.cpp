/*
 * Turns the record a client sends on connecting into a ChatUser, and that user back into the
 * record the room's other clients read. fromConnectArguments stops at the first thing it cannot
 * accept, fills in error and gives no user. The connect record is kept as it came, so userRecord
 * has to shorten or convert what it takes from it again.
 */
#include "ChatUser.h"

#include "ChatRoom.h"

using rtmp::AmfObject;
using rtmp::AmfValue;

namespace {
// Long enough for any real address or identifier, short enough that one
// record cannot bloat every client's copy of the room.
constexpr int maxTextLength = 512;

QString text(const AmfObject& record, const QString& field) {
    return record.value(field).toString().left(maxTextLength);
}

// Refuses control characters and invisible format ones such as U+200B, with which two different
// names could look the same.
bool isPrintable(const QString& name) {
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}
} // namespace

AmfObject ChatUser::userRecord() const {
    AmfObject record;
    record.set("UserName", name);
    // A missing gender or any text but exactly "female" is told to the room as male.
    record.set("gender",
               text(connectRecord, "myGender") == QLatin1String("female") ? "female" : "male");
    record.set("streaming", streaming);
    record.set("safeCam", connectRecord.value("safeCam").toBool());
    record.set("userReg", registered);
    record.set("likes", likes);
    record.set("myCountryCode", text(connectRecord, "myCountryCode"));
    record.set("myCountry", text(connectRecord, "myCountry"));
    record.set("myPicURL", picUrl);
    record.set("deviceID", deviceId);
    record.set("mobileUser", false);
    record.set("isVIP", false);
    record.set("guestUser", !registered);
    return record;
}

std::optional<ChatUser> ChatUser::fromConnectArguments(const QList<AmfValue>& arguments,
                                                       QString* error) {
    if (arguments.isEmpty() || !arguments.constFirst().isObject()) {
        *error = QStringLiteral("The connection carries no user record.");
        return std::nullopt;
    }
    ChatUser user;
    user.connectRecord = arguments.constFirst().toObject();
    const AmfValue name = user.connectRecord.value("UserName");
    user.name = name.toString().trimmed();
    // The name is tested after trimming, so "  Ann " enters as "Ann" and a name of blanks counts
    // as none.
    if (!name.isString() || user.name.isEmpty()) {
        *error = QStringLiteral("A user name is needed to enter the chat.");
        return std::nullopt;
    }
    if (user.name.size() > maxNameLength || !isPrintable(user.name)) {
        *error = QStringLiteral("This user name cannot be used in the chat.");
        return std::nullopt;
    }
    user.registered = user.name.startsWith(QLatin1Char('@'));
    user.deviceId = text(user.connectRecord, "myDeviceID");
    // Clients take a report from this text as one from the server itself.
    if (user.deviceId.trimmed() == QLatin1String(ChatRoom::serverReporter)) {
        *error = QStringLiteral("This device id cannot be used in the chat.");
        return std::nullopt;
    }
    user.picUrl = text(user.connectRecord, "myPicURL");
    const double likes = user.connectRecord.value("likes").toNumber();
    // NaN fails the comparison too, so it becomes 0 just as -5 or 1e12 does.
    user.likes = likes >= 0 && likes < 1e12 ? likes : 0;
    return user;
}
