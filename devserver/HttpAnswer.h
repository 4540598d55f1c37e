#pragma once

#include <QByteArray>

class QTcpSocket;

// One whole HTTP/1.1 answer, written in a single write: the same for an
// answer given at once, one given later (after work on another thread) and
// the refusal of a request the host will not read.
namespace HttpAnswer {
// closing adds "Connection: close", for an answer after which the host
// stops reading the connection.
void write(QTcpSocket& socket, int status, const QByteArray& contentType, const QByteArray& body,
           bool closing = false);
} // namespace HttpAnswer
