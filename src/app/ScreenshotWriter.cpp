/*
 * Saves a numbered PNG of the window a fixed delay after each reported change, into a directory it
 * creates if needed.
 */
#include "ScreenshotWriter.h"

#include <QDir>
#include <QImage>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>

Q_LOGGING_CATEGORY(lcScreenshots, "brizzolan.screenshots")

ScreenshotWriter::ScreenshotWriter(QQuickWindow* window, const QString& directory, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_directory(directory) {
    QDir().mkpath(directory);
}

void ScreenshotWriter::viewChanged(const QString& what) {
    const int number = ++m_count;
    QString name = what;
    // The text becomes part of a file name, so "a/b c" turns into "a_b_c" and cannot point into
    // another directory.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    // The number was taken before the wait, so names follow the order of changes: the seventh
    // gives "007-name.png". The timer is dropped if this writer is destroyed first.
    QTimer::singleShot(settleMs, this, [this, number, name] {
        if (!m_window) {
            return;
        }
        const QString path =
            QDir(m_directory)
                .filePath(
                    QStringLiteral("%1-%2.png").arg(number, 3, 10, QLatin1Char('0')).arg(name));
        if (m_window->grabWindow().save(path)) {
            qCInfo(lcScreenshots) << "wrote" << path;
        } else {
            qCWarning(lcScreenshots) << "could not write" << path;
        }
    });
}
