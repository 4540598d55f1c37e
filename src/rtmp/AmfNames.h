#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace rtmp {
// The member names of AMF objects, kept for the whole run: the same few
// dozen names come in every record of every message, so each is converted
// once, and the strings handed out refer to that one copy without a
// reference count (copying them touches no shared counter). Bounded, so
// that a peer sending ever new names cannot grow it without limit: past
// the bound, and for long names, the caller converts for itself.
namespace amfNames {
constexpr qsizetype maxLength = 64;
constexpr qsizetype maxNames = 4096;

struct Name {
    QByteArrayView utf8; // valid for the whole run
    QString text;
};

// Safe from any thread.
std::optional<Name> intern(QByteArrayView utf8);
} // namespace amfNames
} // namespace rtmp
