/*
 * Turns the record's optional fields into an AMF object, adding those that are set under their own
 * member names.
 */
#include "ConnectRecord.h"

namespace {
template <typename T>
void put(rtmp::AmfObject& object, const char* name, const std::optional<T>& field) {
    // Tests whether the field is set, not its value: a false, 0 or empty string is still sent.
    if (field) {
        object.set(QString::fromLatin1(name), rtmp::AmfValue(*field));
    }
}
} // namespace

rtmp::AmfObject ConnectRecord::toAmf() const {
    rtmp::AmfObject object;
    put(object, "UserName", UserName);
    put(object, "myGender", myGender);
    put(object, "myPicURL", myPicURL);
    put(object, "myCountry", myCountry);
    put(object, "myCountryCode", myCountryCode);
    put(object, "myDeviceID", myDeviceID);
    put(object, "appVer", appVer);
    put(object, "myAge", myAge);
    put(object, "likes", likes);
    put(object, "safeCam", safeCam);
    put(object, "shieldOn", shieldOn);
    return object;
}
