#include "ModulePath.h"

#include <QCoreApplication>
#include <QFileInfo>

QString modulePath(const QString& builtAt) {
    const QString beside =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QFileInfo(builtAt).fileName();
    return QFileInfo::exists(beside) ? beside : builtAt;
}
