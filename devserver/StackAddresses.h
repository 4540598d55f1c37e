#pragma once

#include <QString>

// Where the running servers of the stack can be reached. An empty address
// means that server is not running in this stack.
struct StackAddresses {
    QString web;       // "http://127.0.0.1:PORT/"
    QString media;     // "rtmp://127.0.0.1:PORT/"
    QString messaging; // "rtmp://127.0.0.1:PORT/"

    static QString httpBase(quint16 port);
    static QString rtmpBase(quint16 port);

    // The one line a launcher waits for; "none" marks a server that is not running.
    QString readyLine() const;
};
