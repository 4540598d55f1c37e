#include "TestPattern.h"

#include <QDateTime>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace media {

namespace {
constexpr int codeColumns = 24;
constexpr int codeRows = 2;
// 32 bits of time span 49 days, read back as the nearest such time to now;
// 16 check bits keep blurred blocks from reading as a wrong time.
constexpr int timeBits = 32;
constexpr int checkBits = 16;
static_assert(timeBits + checkBits == codeColumns * codeRows);
constexpr quint64 timeMask = (quint64(1) << timeBits) - 1;
// The strip of blocks takes this fraction of the height, along the bottom,
// where a player's controls along the top do not hide it.
constexpr double codeHeight = 0.1;

// CRC-16 (CCITT) of the time's bytes, inverted so that an all-black or
// all-white strip never checks.
quint16 checksum(quint64 time) {
    quint16 crc = 0xFFFF;
    for (int i = 0; i < timeBits / 8; ++i) {
        crc ^= quint16(quint8(time >> (8 * i))) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 0x8000 ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        }
    }
    return quint16(~crc);
}

QRectF blockRect(QSizeF size, int index) {
    const double width = size.width() / codeColumns;
    const double height = size.height() * codeHeight / codeRows;
    const double top = size.height() * (1 - codeHeight);
    return {(index % codeColumns) * width, top + (index / codeColumns) * height, width, height};
}

const QColor background(40, 60, 110);
const QColor ballColour(240, 180, 40);

struct Yuv {
    int y;
    int u;
    int v;
};

// BT.601 in video range, as the encoder and players read it.
Yuv yuvOf(QColor colour) {
    const double r = colour.red();
    const double g = colour.green();
    const double b = colour.blue();
    return {int(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255)),
            int(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255)),
            int(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255))};
}

// Reads the blocks through `luma(x, y)` (0..255) of a picture of `size`.
template <typename Luma> std::optional<qint64> readBlocks(QSize size, qint64 near, Luma luma) {
    if (size.width() < codeColumns * 2 || size.height() < 40) {
        return std::nullopt;
    }
    quint64 bits = 0;
    for (int index = 0; index < codeColumns * codeRows; ++index) {
        const QRectF block = blockRect(size, index);
        // The middle third of the block, clear of blurred edges.
        const int x0 = int(block.x() + block.width() / 3);
        const int y0 = int(block.y() + block.height() / 3);
        const int x1 = std::max(x0 + 1, int(block.x() + block.width() * 2 / 3));
        const int y1 = std::max(y0 + 1, int(block.y() + block.height() * 2 / 3));
        int sum = 0;
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                sum += luma(x, y);
                ++count;
            }
        }
        if (sum > 128 * count) {
            bits |= quint64(1) << index;
        }
    }
    const quint64 time = bits & timeMask;
    if (quint16(bits >> timeBits) != checksum(time)) {
        return std::nullopt;
    }
    // Put back the high bits: the nearest time to `near` with these low bits.
    const qint64 now = near != 0 ? near : QDateTime::currentMSecsSinceEpoch();
    qint64 full = (now & ~qint64(timeMask)) | qint64(time);
    const qint64 span = qint64(timeMask) + 1;
    if (full - now > span / 2) {
        full -= span;
    } else if (now - full > span / 2) {
        full += span;
    }
    return full;
}
} // namespace

TestPattern::TestPattern(QObject* parent)
    : QObject(parent) {
    // Children, so that the timers follow the pattern to another thread.
    m_videoTimer.setParent(this);
    m_audioTimer.setParent(this);
    m_videoTimer.setTimerType(Qt::PreciseTimer);
    m_videoTimer.setSingleShot(true);
    m_audioTimer.setTimerType(Qt::PreciseTimer);
    m_audioTimer.setInterval(audioChunkMs);
    connect(&m_videoTimer, &QTimer::timeout, this, &TestPattern::nextFrame);
    connect(&m_audioTimer, &QTimer::timeout, this, &TestPattern::nextSound);
}

void TestPattern::start(QSize size, int frameRate, int audioSampleRate) {
    m_size = size;
    m_sampleRate = audioSampleRate;
    m_frameNumber = 0;
    m_samplesMade = 0;
    m_audioStart = QDateTime::currentMSecsSinceEpoch();
    m_audioClock.start();
    m_frameRate = std::max(1, frameRate);
    m_videoClock.start();
    m_running = true;
    m_videoTimer.start(0);
    m_audioTimer.start();
}

void TestPattern::stop() {
    m_running = false;
    m_videoTimer.stop();
    m_audioTimer.stop();
}

bool TestPattern::isFlashTime(qint64 captureTime) {
    return captureTime % 1000 < flashMs;
}

QAudioFormat TestPattern::audioFormat(int sampleRate) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QRect TestPattern::flashBlock(QSize size) {
    const int side = size.height() / 5;
    const int aboveCode = int(size.height() * (1 - codeHeight));
    return {size.width() / 40, aboveCode - side - size.height() / 40, side, side};
}

QVideoFrame TestPattern::render(QSize size, qint64 captureTime, qint64 frameNumber) {
    QVideoFrameFormat format(size, QVideoFrameFormat::Format_YUV420P);
    format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    const quint64 time = quint64(captureTime) & timeMask;
    const quint64 bits = time | (quint64(checksum(time)) << timeBits);
    // A ball that crosses the picture every 4 seconds.
    const double phase = double(captureTime % 4000) / 4000.0;
    const double radius = size.height() / 16.0;
    const QPointF ball(radius + phase * (size.width() - 2 * radius),
                       size.height() * (0.55 + 0.25 * std::sin(phase * 2 * std::numbers::pi)));
    QFont font;
    font.setPixelSize(std::max(8, size.height() / 20));
    const QString text = QStringLiteral("frame %1").arg(frameNumber);
    const QRectF textRect(0, size.height() * 0.15, size.width(), size.height() * 0.15);

    // Each plane is painted as a grey picture of its own component; the
    // chroma planes at half size.
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const QSize planeSize((size.width() + shift) >> shift, (size.height() + shift) >> shift);
        QImage gray(frame.bits(plane), planeSize.width(), planeSize.height(),
                    frame.bytesPerLine(plane), QImage::Format_Grayscale8);
        const auto value = [plane](QColor colour) {
            const Yuv yuv = yuvOf(colour);
            const int component = plane == 0 ? yuv.y : plane == 1 ? yuv.u : yuv.v;
            return QColor(component, component, component);
        };
        gray.fill(value(background));
        QPainter painter(&gray);
        painter.scale(1.0 / (1 << shift), 1.0 / (1 << shift));
        painter.setPen(Qt::NoPen);
        painter.setBrush(value(ballColour));
        painter.drawEllipse(ball, radius, radius);
        painter.setPen(value(Qt::white));
        painter.setFont(font);
        painter.drawText(textRect, Qt::AlignCenter, text);
        painter.setPen(Qt::NoPen);
        for (int index = 0; index < codeColumns * codeRows; ++index) {
            painter.setBrush(value((bits >> index) & 1 ? Qt::white : Qt::black));
            painter.drawRect(blockRect(size, index));
        }
        if (isFlashTime(captureTime)) {
            painter.fillRect(flashBlock(size), value(Qt::white));
        }
    }
    frame.unmap();
    return frame;
}

QByteArray TestPattern::tone(int sampleRate, qint64 captureTime, int samples) {
    QByteArray pcm(qsizetype(samples) * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < samples; ++i) {
        const double seconds = double(captureTime) / 1000.0 + double(i) / sampleRate;
        const qint64 at = captureTime + qint64(i) * 1000 / sampleRate;
        out[i] = isFlashTime(at) ? qint16(12000 * std::sin(2 * std::numbers::pi * beepHz * seconds))
                                 : qint16(0);
    }
    return pcm;
}

void TestPattern::nextFrame() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    emit videoFrame(render(m_size, now, m_frameNumber++), now);
    // Frames missed while the process could not run are skipped, not sent
    // in a burst.
    m_frameNumber = std::max(m_frameNumber, m_videoClock.elapsed() * m_frameRate / 1000);
    // Each frame is due at its own place on the clock, so the rate holds
    // on average whatever the timer's granularity.
    const qint64 due = m_frameNumber * 1000 / m_frameRate;
    if (m_running) {
        m_videoTimer.start(int(std::max<qint64>(0, due - m_videoClock.elapsed())));
    }
}

void TestPattern::nextSound() {
    const qint64 due = m_audioClock.elapsed() * m_sampleRate / 1000;
    // As for frames: sound missed by more than a few chunks is skipped.
    m_samplesMade = std::max(m_samplesMade, due - qint64(m_sampleRate) * audioChunkMs * 5 / 1000);
    const int samples = int(due - m_samplesMade);
    if (samples <= 0) {
        return;
    }
    const qint64 at = m_audioStart + m_samplesMade * 1000 / m_sampleRate;
    m_samplesMade += samples;
    emit audioSamples(tone(m_sampleRate, at, samples), audioFormat(m_sampleRate), at);
}

std::optional<qint64> TestPattern::readCaptureTime(const QImage& picture, qint64 near) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    return readBlocks(gray.size(), near, [&](int x, int y) { return gray.constScanLine(y)[x]; });
}

std::optional<qint64> TestPattern::readCaptureTime(const QVideoFrame& frame, qint64 near) {
    QVideoFrame copy(frame);
    const auto format = copy.pixelFormat();
    if (format != QVideoFrameFormat::Format_YUV420P && format != QVideoFrameFormat::Format_NV12 &&
        format != QVideoFrameFormat::Format_YUV422P) {
        return readCaptureTime(copy.toImage(), near);
    }
    if (!copy.map(QVideoFrame::ReadOnly)) {
        return std::nullopt;
    }
    // The Y plane is the luminance; studio range is close enough for
    // black against white.
    const uchar* plane = copy.bits(0);
    const int stride = copy.bytesPerLine(0);
    auto time = readBlocks(copy.size(), near, [&](int x, int y) { return plane[y * stride + x]; });
    copy.unmap();
    return time;
}

} // namespace media
