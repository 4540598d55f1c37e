#pragma once

#include <QSize>
#include <QStringList>

namespace bench {

// ffplay showing `url` in a window of `size`, quietly, with `options`.
inline QStringList ffplayArguments(QSize size, const QString& url,
                                   const QStringList& options = {}) {
    return QStringList{"-hide_banner",
                       "-loglevel",
                       "error",
                       "-x",
                       QString::number(size.width()),
                       "-y",
                       QString::number(size.height())} +
           options + QStringList{url};
}

} // namespace bench
