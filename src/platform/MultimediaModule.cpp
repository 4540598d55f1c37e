/*
 * Opens the multimedia module at most once per process and hands out the services object it makes.
 * The calls share one ModuleState, which holds the path, the outcome and the error text; setPath()
 * has an effect only before the first services() call.
 */
#include "MultimediaModule.h"

#include "ModulePath.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcMultimedia, "brizzolan.platform.multimedia")

namespace {

struct ModuleState {
    QString path;
    bool tried = false;
    QString error;
    std::unique_ptr<media::Multimedia> services;
};

// Left to the end of the program: the services' Qt objects must not
// outlive the application object that a static's destructor would follow.
ModuleState& state() {
    static auto* instance = new ModuleState;
    return *instance;
}

} // namespace

QString MultimediaModule::defaultPath() {
    return modulePath(QStringLiteral(BRIZZOLAN_MULTIMEDIA_MODULE));
}

void MultimediaModule::setPath(const QString& path) {
    // An empty path selects defaultPath() when the module is opened.
    state().path = path;
}

media::Multimedia* MultimediaModule::services() {
    ModuleState& module = state();
    // Covers a failed attempt too: services is then null and stays null for the rest of the run.
    // No lock guards this check, so calls must come from one thread.
    if (module.tried) {
        return module.services.get();
    }
    module.tried = true;
    const auto make = reinterpret_cast<media::MakeMultimedia>(
        openModule(module.path.isEmpty() ? defaultPath() : module.path, media::makeMultimediaSymbol,
                   QStringLiteral("sound and video are"), &module.error));
    if (!make) {
        qCWarning(lcMultimedia).noquote() << module.error;
        return nullptr;
    }
    module.services.reset(make());
    return module.services.get();
}

QString MultimediaModule::error() {
    return state().error;
}
