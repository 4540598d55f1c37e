#pragma once

#include "AmfValue.h"

#include <QString>

// One row of the users list, built from one user record of the room.
struct UserRow {
    QString label; // the user's name: shown, searched, and the row's identity
    QString gender;
    bool streaming = false;
    bool safeCam = false;
    QString pais; // the country name the record carries
    QString countryCode;
    rtmp::AmfValue mobileUser;
    QString userPIC;
    rtmp::AmfValue isVIP;
    QString userSort;
    QString genderSort; // "1" women, "0" men, empty for anything else
    rtmp::AmfValue guestUser;
    bool userReg = false;
    QString deviceID;
    qint64 likes = 0;

    QString key() const { return label; }
    bool operator==(const UserRow&) const = default;
};
