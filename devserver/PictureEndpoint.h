#pragma once

#include "WebHost.h"

#include <QByteArray>
#include <QString>

// moderate.php, the client's moderatePHP, and the pictures it keeps.
//
// moderate.php  POST, the body a JPEG picture (application/octet-stream)
//   accepted    validpic=1&base=127.0.0.1:PORT/pics&filename=NAME.jpg
//   refused     validpic=0 (not a whole JPEG, or bigger than maxSide)
// pics/NAME.jpg GET, image/jpeg: a picture accepted here
//
// The name is made here from random bytes, never taken from the request,
// so an upload cannot choose where it lands or overwrite another. The
// pictures stay in the data folder's "pics", served again after a restart
// on the same folder.
class PictureEndpoint {
public:
    static constexpr int maxSide = 4096;

    // base: the host and path the pictures are served under, as the answer
    // names it ("127.0.0.1:8480/pics").
    PictureEndpoint(const QString& folder, const QString& base);

    // Creates the folder. Returns an error message, empty on success.
    QString open() const;
    // The upload and every picture already in the folder.
    void install(WebHost& host) const;

    static bool isWholeJpeg(const QByteArray& bytes);

private:
    struct Moderation {
        WebHost::Reply reply;
        QString stored; // the new picture's name; empty when none was kept
    };
    Moderation moderate(const QByteArray& body) const;
    void serve(WebHost& host, const QString& name) const;
    static QString freshName();

    QString m_folder;
    QString m_base;
};
