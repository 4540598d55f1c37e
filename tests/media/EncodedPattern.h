#pragma once

#include "MediaEncoder.h"
#include "TestPattern.h"

#include <QList>

// The test pattern run through our encoders without a clock: what a
// publisher would send, to feed decoders and players in tests.
struct EncodedPattern {
    static constexpr qint64 baseTime = 1'766'000'000'123; // ms since the epoch

    QList<media::EncodedMedia> video;
    QList<media::EncodedMedia> audio;

    // `frames` pictures from baseTime at the settings' frame rate, with
    // the tone for the same time unless `withAudio` is false.
    static EncodedPattern make(const media::VideoSettings& settings, int frames,
                               bool withAudio = true) {
        media::MediaEncoder encoder;
        std::optional<media::AudioSettings> audio;
        if (withAudio) {
            audio = media::AudioSettings{};
        }
        EncodedPattern out;
        if (!encoder.open(settings, audio)) {
            return out;
        }
        const QSize size(settings.width, settings.height);
        const qint64 step = 1000 / settings.frameRate;
        for (int i = 0; i < frames; ++i) {
            const qint64 at = baseTime + i * step;
            out.video.append(encoder.encodeVideo(media::TestPattern::render(size, at, i), at));
            if (withAudio) {
                const int samples = int(step * 22050 / 1000);
                out.audio.append(encoder.encodeAudio(media::TestPattern::tone(22050, at, samples),
                                                     media::TestPattern::audioFormat(22050), at));
            }
        }
        return out;
    }
};
