/*
 * Puts off loading the sound plugin until play() is first called, then forwards each source to the
 * output the plugin made. There is one attempt per object: m_tried is set before loading, so a
 * failure is not retried.
 */
#include "LazySoundOutput.h"

#include "SoundOutputPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(lcLazySound, "brizzolan.sound")

LazySoundOutput::LazySoundOutput(QObject* parent, const QString& pluginPath)
    : SoundOutput(parent)
    , m_pluginPath(pluginPath.isEmpty() ? defaultPluginPath() : pluginPath) {}

void LazySoundOutput::preferFfmpegBackend() {
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
}

QString LazySoundOutput::defaultPluginPath() {
    // The compiled-in path also supplies the file name: a file of that name in the program's
    // directory wins, otherwise the compiled-in path is returned without checking that it exists.
    const QFileInfo built(QStringLiteral(BRIZZOLAN_SOUND_PLUGIN));
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()), built.fileName());
    return beside.exists() ? beside.filePath() : built.filePath();
}

void LazySoundOutput::play(const QUrl& source) {
    if (!m_tried) {
        load();
    }
    if (m_output) {
        m_output->play(source);
    }
}

void LazySoundOutput::load() {
    m_tried = true;
    // The plugin stays loaded for the rest of the run: its output lives here.
    QPluginLoader loader(m_pluginPath);
    auto* plugin = qobject_cast<SoundOutputPlugin*>(loader.instance());
    if (!plugin) {
        qCWarning(lcLazySound).noquote() << "no sounds:" << loader.errorString();
        return;
    }
    m_output = plugin->createSoundOutput(this);
}
