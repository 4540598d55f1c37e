#pragma once

#include "MediaSettings.h"

#include <QByteArray>

#include <optional>

namespace media {

// The data message a publisher sends first ("@setDataFrame", "onMetaData"
// and an ECMA array): picture size, frame rate, codecs and rates, which
// players take as given instead of guessing from the timestamps.
QByteArray streamMetadata(const VideoSettings& video, const std::optional<AudioSettings>& audio);

} // namespace media
