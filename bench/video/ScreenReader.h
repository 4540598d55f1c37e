#pragma once

#include "LatencyLog.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>

struct xcb_connection_t;

// A picture of the test pattern as a person sees it: a region of an X
// screen (a player's window) read back from the root window every few
// milliseconds, and the capture time drawn in it decoded. A latency is
// logged when a new time first shows, so it includes everything up to the
// glass: decoding, buffering, drawing and the window system.
class ScreenReader {
public:
    ScreenReader(const QString& display, QRect region);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    const LatencyLog& latencies() const { return m_latencies; }
    // The whole region as shown now, for a look at what is being read.
    QImage grab() const;

private:
    QImage read(int height) const;
    void poll();

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    QRect m_region;
    QTimer m_timer;
    qint64 m_lastCaptured = 0;
    LatencyLog m_latencies;
};
