#pragma once

#include <QString>

// Where a module opened on first use is: beside the program, or in
// lib/brizzolan beside the program's folder as the package installs it,
// else where the build put it (`builtAt`).
QString modulePath(const QString& builtAt);

// Opens the module at `path` and finds its one entry, or says in `error`
// why it could not ("<what> is not available: <reason>"). A module is never
// unloaded: the code of what it made lives there until the program ends.
QFunctionPointer openModule(const QString& path, const char* entry, const QString& what,
                            QString* error);
