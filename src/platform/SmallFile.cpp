#include "SmallFile.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SmallFile {

namespace {
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

Contents read(const QString& path, qint64 maxBytes) {
    // Non-blocking, so that opening a pipe nobody writes to returns at once;
    // the type is checked on the open descriptor, not on the name, so the
    // file cannot be swapped between the check and the read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return {Contents::Status::Missing, {}, {}};
        return {Contents::Status::Unreadable, {}, systemError()};
    }
    Contents result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result = {Contents::Status::Unreadable, {}, systemError()};
    } else if (!S_ISREG(info.st_mode)) {
        result.status = Contents::Status::NotRegular;
    } else if (info.st_size > maxBytes) {
        result.status = Contents::Status::TooLarge;
    } else {
        // The size may change while reading; one byte more than allowed
        // tells that it grew past the limit. The room starts at the size
        // the file has, so a small file under a large bound costs its size.
        const qint64 limit = maxBytes + 1;
        QByteArray bytes(std::min<qint64>(qint64(info.st_size) + 1, limit), Qt::Uninitialized);
        qint64 got = 0;
        while (got < limit) {
            if (got == bytes.size())
                bytes.resize(std::min<qint64>(bytes.size() * 2, limit));
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = {Contents::Status::Unreadable, {}, systemError()};
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (result.status != Contents::Status::Unreadable) {
            if (got > maxBytes) {
                result.status = Contents::Status::TooLarge;
            } else {
                bytes.truncate(got);
                result = {Contents::Status::Ok, bytes, {}};
            }
        }
    }
    ::close(fd);
    return result;
}

QString setAside(const QString& path) {
    const QString aside =
        path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    // rename(2) moves a link itself, never what it points to.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return {};
    return aside;
}

} // namespace SmallFile
