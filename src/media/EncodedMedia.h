#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace media {

// One RTMP audio or video message body (an FLV tag body) with its
// timestamp in milliseconds.
struct EncodedMedia {
    quint32 timestamp = 0;
    QByteArray body;
};

} // namespace media
