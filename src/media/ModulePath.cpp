#include "ModulePath.h"

#include <QCoreApplication>
#include <QFileInfo>

QString modulePath(const QString& builtAt) {
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString name = QFileInfo(builtAt).fileName();
    for (const QString& candidate :
         {program + name, program + QStringLiteral("../lib/brizzolan/") + name}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return builtAt;
}
