#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The tags of an FLV file, read whole before anything is sent so that a bad
// file fails before the server sees a publish.
struct FlvTag {
    quint8 type = 0; // 8 audio, 9 video, 18 script data
    quint32 timestamp = 0;
    QByteArray payload;
};

namespace flv {

// Every length in the file is checked against the bytes that remain. Tags of
// other types are skipped; a truncated tag or header is an error.
// warnings collects what is odd but harmless (previous-tag sizes that do
// not match).
std::optional<QList<FlvTag>> parse(const QByteArray& data, QString* error,
                                   QStringList* warnings = nullptr);

} // namespace flv
