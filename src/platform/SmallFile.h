#pragma once

#include <QByteArray>
#include <QString>

// The small files the app keeps in its data folder (profile, device id).
// Here, below every user of it, since the device id is read in this layer.
// Anything may stand at their paths after a crash or by mistake: a huge
// file, a named pipe, a link to a device. They are read whole only when
// they are regular files no larger than the caller expects, and opened
// without waiting for a writer.
namespace SmallFile {

struct Contents {
    enum class Status {
        Ok,
        Missing,
        NotRegular, // a pipe, a device, a folder, or a link to one
        TooLarge,
        Unreadable, // exists but cannot be opened or read (*error says why)
    };
    Status status = Status::Missing;
    QByteArray bytes; // with Ok only
    QString error;
};

Contents read(const QString& path, qint64 maxBytes);

// Renames what stands at path out of the way, so that a fresh file can be
// written there while the old one stays for inspection. Returns the new
// name, empty when the rename failed.
QString setAside(const QString& path);

} // namespace SmallFile
