#pragma once

#include <QString>

// Where a module opened on first use is: beside the program, or in
// lib/brizzolan beside the program's folder as the package installs it,
// else where the build put it (`builtAt`).
QString modulePath(const QString& builtAt);
