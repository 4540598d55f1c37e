#pragma once

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Proves that the configuration host is reachable and is the right one: its
// "check.txt" must hold the sentinel, byte for byte. One checker per attempt,
// ending in exactly one of success() or error().
class ConnectionChecker : public QObject {
    Q_OBJECT

public:
    static constexpr const char* EVENT_SUCCESS = "success";
    static constexpr const char* EVENT_ERROR = "error";

    ConnectionChecker(QNetworkAccessManager* network, const QUrl& urlToCheck,
                      const QByteArray& sentinel, QObject* parent = nullptr);
    void check();

signals:
    void success();
    void error();

private:
    QNetworkAccessManager* m_network;
    QUrl _urlToCheck;
    QByteArray m_sentinel;
    bool m_done = false;
};
