#pragma once

#include "RequestGuard.h"

#include <QTcpServer>

// The web host's listening socket: every connection gets its RequestGuard
// before the HTTP server is told of it, so the guard sees each byte first.
class GuardedListener : public QTcpServer {
    Q_OBJECT

public:
    GuardedListener(const RequestLimits& limits, QObject* parser, QObject* parent = nullptr)
        : QTcpServer(parent)
        , m_limits(limits)
        , m_parser(parser) {}

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    RequestLimits m_limits;
    QObject* m_parser;
};
