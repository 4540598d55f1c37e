#include "SoftwareRasterThreads.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
// Mesa's llvmpipe reads this when it starts.
constexpr char threadsVariable[] = "LP_NUM_THREADS";
constexpr char threads[] = "1";
} // namespace

void limitSoftwareRasterThreads() {
    if (!qEnvironmentVariableIsSet(threadsVariable)) {
        qputenv(threadsVariable, QByteArray(threads));
    }
}
