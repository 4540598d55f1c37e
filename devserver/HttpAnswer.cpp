/*
 * Joins status line, headers and body into one byte array and hands it to the socket, without
 * waiting for it to be sent.
 */
#include "HttpAnswer.h"

#include <QTcpSocket>

namespace HttpAnswer {

namespace {
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Clients go by the number, so an unlisted status still makes a well-formed line.
        return "Status";
    }
}
} // namespace

void write(QTcpSocket& socket, int status, const QByteArray& contentType, const QByteArray& body,
           bool closing) {
    // The length counts bytes, not characters: a UTF-8 "é" gives 2.
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                        "\r\nContent-Type: " + contentType +
                        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (closing)
        answer += "Connection: close\r\n";
    // The extra line break makes the empty line that ends the headers.
    socket.write(answer + "\r\n" + body);
}

} // namespace HttpAnswer
