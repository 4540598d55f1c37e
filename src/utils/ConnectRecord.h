#pragma once

#include "AmfValue.h"

#include <QString>

#include <optional>

// The user's identity, sent with every chat connection. A field that was
// never set is not sent.
struct ConnectRecord {
    std::optional<QString> UserName;
    std::optional<QString> myGender;
    std::optional<QString> myPicURL;
    std::optional<QString> myCountry;
    std::optional<QString> myCountryCode;
    std::optional<QString> myDeviceID;
    std::optional<QString> appVer;
    std::optional<double> myAge;
    std::optional<double> likes;
    std::optional<bool> safeCam;
    std::optional<bool> shieldOn;

    rtmp::AmfObject toAmf() const;
};
