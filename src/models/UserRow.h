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

    // userSort case-folded once, so that ordering compares code units
    // instead of folding both sides on every comparison. Made from userSort,
    // so equality leaves it out.
    QString foldedUserSort;

    QString key() const { return label; }
    // The fields a refresh most often changes first, the long texts last.
    bool operator==(const UserRow& other) const {
        return likes == other.likes && streaming == other.streaming && safeCam == other.safeCam &&
               userReg == other.userReg && label == other.label && userSort == other.userSort &&
               genderSort == other.genderSort && gender == other.gender && pais == other.pais &&
               countryCode == other.countryCode && mobileUser == other.mobileUser &&
               isVIP == other.isVIP && guestUser == other.guestUser && deviceID == other.deviceID &&
               userPIC == other.userPIC;
    }
};
