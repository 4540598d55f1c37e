#pragma once

#include <QtGlobal>

// The resident memory of a process (this one by default), from /proc;
// -1 when it cannot be read.
qint64 residentBytes(qint64 processId = 0);
