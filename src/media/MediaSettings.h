/*
 * Encoder settings; bit rates are in bits per second, so 34000 is 34 kbit/s.
 */
#pragma once

namespace media {

struct VideoSettings {
    int width = 640;
    int height = 480;
    int bitRate = 34000;
    int frameRate = 15;
};

struct AudioSettings {
    int sampleRate = 22050;
    int bitRate = 22000;
};

} // namespace media
