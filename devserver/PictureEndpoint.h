#pragma once

#include "PictureStore.h"
#include "WebHost.h"

#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class BoundedWorkers;

// moderate.php, the client's moderatePHP, and the pictures it keeps.
//
// moderate.php  POST, the body a JPEG picture (application/octet-stream)
//   accepted    validpic=1&base=127.0.0.1:PORT/pics&filename=NAME.jpg
//   refused     validpic=0 (not a whole JPEG, or bigger than maxSide)
//   503         too many uploads wait to be checked, or the store is full
//               of pictures that accounts show
// pics/NAME.jpg GET, image/jpeg: a picture accepted here
// pics/guest.png GET, image/png: the picture of users without their own
//
// The name is made here from random bytes, never taken from the request,
// so an upload cannot choose where it lands or overwrite another. Checking
// a picture means decoding it, which runs on worker threads so that the
// messaging server, on the same event loop, keeps answering. The pictures
// stay in the data folder's "pics", served again after a restart on the
// same folder, within PictureStore's bound.
class PictureEndpoint : public std::enable_shared_from_this<PictureEndpoint> {
public:
    static constexpr int maxSide = 4096;
    static constexpr qint64 defaultMaxBytes = 256 * 1024 * 1024;

    // base: the host and path the pictures are served under, as the answer
    // names it ("127.0.0.1:8480/pics"). heldNames: the file names of the
    // pictures accounts show now.
    PictureEndpoint(const QString& folder, const QString& base,
                    std::function<QSet<QString>()> heldNames, qint64 maxBytes = defaultMaxBytes);
    ~PictureEndpoint();

    // Creates the folder. Returns an error message, empty on success.
    QString open();
    // The upload and every picture already in the folder. The handlers keep
    // this object alive as long as the host.
    void install(WebHost& host);
    // An account stopped showing url: the picture goes unless another
    // account shows it too.
    void released(const QString& url);

    static bool isWholeJpeg(const QByteArray& bytes);

private:
    void moderate(const QByteArray& body, const WebHost::Answer& answer);
    void store(const QByteArray& body, const WebHost::Answer& answer);
    void serve(const QString& name);
    QString nameOf(const QString& url) const;

    PictureStore m_store;
    QString m_base;
    std::function<QSet<QString>()> m_heldNames;
    std::unique_ptr<BoundedWorkers> m_workers;
    QPointer<WebHost> m_host;
};
