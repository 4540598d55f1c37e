/*
 * Takes over each accepted descriptor; a socket that cannot adopt it is deleted, never queued.
 */
#include "GuardedListener.h"

#include <QTcpSocket>

void GuardedListener::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    new RequestGuard(socket, m_limits, m_parser);
    addPendingConnection(socket);
}
