#pragma once

#include "ChatConnection.h"
#include "HomeScreen.h"
#include "SharedObject.h"
#include "UsersList.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

// What the tests of broadcasting and watching in the home screen read:
// the users list and users_so of a home screen, and the pictures a player
// hands to its sink.
namespace HomeVideo {

// The row of `name` in the users tab's list; -1 when it is not shown.
inline int rowOf(const HomeScreen* home, const QString& name) {
    const auto& rows = home->usersList()->model()->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].label == name) {
            return i;
        }
    }
    return -1;
}

// What the room's users shared object says now, whatever tab is shown.
inline bool streaming(const HomeScreen* home, const QString& name) {
    rtmp::SharedObject* users = home->chatConnection()->usersSO();
    if (!users) {
        return false;
    }
    for (const rtmp::AmfValue& record : users->data()) {
        if (record["UserName"].toString() == name) {
            return record["streaming"] == rtmp::AmfValue(true);
        }
    }
    return false;
}

// Pictures that reach a plain sink, counted.
struct Screen {
    QVideoSink sink;
    int frames = 0;
    QSize size;
    Screen() {
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [this](const QVideoFrame& f) {
            ++frames;
            size = f.size();
        });
    }
    bool grows(int more = 5, int timeoutMs = 15000) const {
        const int from = frames;
        return QTest::qWaitFor([&] { return frames >= from + more; }, timeoutMs);
    }
};

} // namespace HomeVideo
