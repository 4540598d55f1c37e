/*
 * Loads the codec module on the first codecs() call and keeps the outcome for the rest of the
 * process. One mutex guards the path, the result and the error text. setPath() matters only before
 * that first call, which preload() makes from a detached thread.
 */
#include "MediaModule.h"

#include "ModulePath.h"

#include <QLoggingCategory>
#include <QMutex>

#include <thread>

Q_LOGGING_CATEGORY(lcMediaModule, "brizzolan.media.module")

namespace media {
namespace {

struct ModuleState {
    QMutex mutex;
    QString path;
    bool tried = false;
    QString error;
    std::unique_ptr<MediaCodecs> codecs;
};

// Left to the end of the program: a preload may still be opening it then.
ModuleState& state() {
    static auto* instance = new ModuleState;
    return *instance;
}

} // namespace

QString MediaModule::defaultPath() {
    return modulePath(QStringLiteral(BRIZZOLAN_MEDIA_MODULE));
}

void MediaModule::setPath(const QString& path) {
    QMutexLocker lock(&state().mutex);
    state().path = path;
}

MediaCodecs* MediaModule::codecs() {
    ModuleState& module = state();
    // Held while the module opens, so a second caller waits for the finished result; error() and
    // setPath() wait as well.
    QMutexLocker lock(&module.mutex);
    if (module.tried) {
        return module.codecs.get();
    }
    // Set before the attempt, so a failed open is not repeated.
    module.tried = true;
    const auto make = reinterpret_cast<MakeMediaCodecs>(
        openModule(module.path.isEmpty() ? defaultPath() : module.path, makeMediaCodecsSymbol,
                   QStringLiteral("audio and video are"), &module.error));
    if (!make) {
        qCWarning(lcMediaModule).noquote() << module.error;
        return nullptr;
    }
    module.codecs.reset(make());
    return module.codecs.get();
}

QString MediaModule::error() {
    QMutexLocker lock(&state().mutex);
    return state().error;
}

void MediaModule::preload() {
    std::thread([] { codecs(); }).detach();
}

} // namespace media
