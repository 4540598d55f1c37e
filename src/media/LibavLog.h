#pragma once

namespace media {

// libavcodec prints a line for every damaged packet and the encoders their
// statistics; the media layer logs what matters itself. Safe to call often.
void quietenLibav();

} // namespace media
