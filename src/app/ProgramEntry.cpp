/*
 * Sets the application names, from which Qt derives its standard paths, before runApp() takes over
 * and supplies the exit code.
 */
#include "AppRun.h"
#include "BuildSettings.h"

#include <QGuiApplication>

int main(int argc, char* argv[]) {
    QGuiApplication::setApplicationName(QStringLiteral("Brizzolan"));
    QGuiApplication::setOrganizationName(QStringLiteral("Brizzolan"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    return runApp(argc, argv);
}
