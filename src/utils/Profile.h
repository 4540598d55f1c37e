#pragma once

#include <QString>

#include <optional>

// What survives a restart, one member per stored key. A member without a
// value was never stored; readers take that as false or empty, except where
// its absence means something of its own (`showFlags`, `myColor`,
// `myCountry`). The account password is not here: it is kept in the
// credential store (ProfileManager::savePassword).
struct Profile {
    std::optional<bool> agreement{};
    std::optional<bool> isFlagged{};
    std::optional<bool> showFlags{};
    std::optional<bool> soundsOn{};
    std::optional<bool> acceptCalls{};
    std::optional<bool> acceptPrivateMessages{};
    std::optional<quint32> myColor{};
    std::optional<bool> authUser{};
    std::optional<QString> UserName{};
    std::optional<QString> UserEmail{};
    std::optional<QString> myGender{}; // "male" or "female"
    std::optional<QString> myCountry{};
    std::optional<QString> myCountryCode{};

    bool operator==(const Profile&) const = default;
};
