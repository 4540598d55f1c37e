#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Opens an address outside the app (the store page).
class UrlOpener : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void open(const QUrl& url) = 0;
};

// Desktop: the system's handler for the address, usually the web browser.
class DesktopUrlOpener : public UrlOpener {
    Q_OBJECT

public:
    using UrlOpener::UrlOpener;
    void open(const QUrl& url) override;
};

// Test double: records every address asked for.
class RecordingUrlOpener : public UrlOpener {
    Q_OBJECT

public:
    using UrlOpener::UrlOpener;
    void open(const QUrl& url) override { opened.append(url); }
    QList<QUrl> opened;
};
