#pragma once

#include "Main.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What every screen's controller shares: the app-wide state it is given,
// and its set-up, which runs once the view has created it with its
// properties set. Tests without views set `main` and call initialize().
class ScreenController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(Main* main READ main WRITE setMain NOTIFY mainChanged REQUIRED)

public:
    using QObject::QObject;

    Main* main() const { return m_main; }
    void setMain(Main* main);

    // Builds the screen; runs once, as the view completes.
    Q_INVOKABLE virtual void initialize() = 0;

    void classBegin() override {}
    void componentComplete() override { initialize(); }

signals:
    void mainChanged();

protected:
    // A navigation event from this screen; false when it goes nowhere.
    bool dispatch(const QString& event) const;

    QPointer<Main> m_main;
};
