#pragma once

#include <QString>

// The media server reads what follows a "?" in a stream name as arguments of
// the name, so "anna?x" and "anna?y" would both be the stream "anna", and a
// user could publish into another's name. Broadcaster and viewer escape the
// name alike, so every user name and device id stays a stream of its own.
inline QString mediaStreamName(QString name) {
    return name.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('?'), QLatin1String("%3F"));
}
