/*
 * Chooses a module file, preferring copies installed with the program over the build's own path,
 * and looks up one symbol in it.
 */
#include "ModulePath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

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

QFunctionPointer openModule(const QString& path, const char* entry, const QString& what,
                            QString* error) {
    // Destroying a QLibrary does not unload the library, so the pointer found stays valid after
    // the return.
    QLibrary library(path);
    const QFunctionPointer found = library.load() ? library.resolve(entry) : nullptr;
    // A failed load and a missing symbol both end here; on success `error` is left untouched.
    if (!found) {
        *error = what + QStringLiteral(" not available: ") + library.errorString();
    }
    return found;
}
