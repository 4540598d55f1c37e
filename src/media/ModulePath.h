#pragma once

#include <QString>

// Where a module opened on first use is: beside the program when it is
// installed, else where the build put it (`builtAt`).
QString modulePath(const QString& builtAt);
