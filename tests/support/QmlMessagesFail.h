#pragma once

#include <QString>
#include <QtGlobal>

// While one lives, every QML warning or error fails the running test: a
// view that logs a TypeError or a missing property is broken even when
// its screenshot looks right. The messages still reach the test log.
//
//     QmlMessagesFail guard; // first, before any engine is made
//
// A message the test provokes on purpose (a picture address that gives no
// picture) is declared first with expect(); it passes once.
class QmlMessagesFail {
public:
    QmlMessagesFail();
    ~QmlMessagesFail();

    // The next QML message containing `fragment` does not fail the test.
    // Declared before the guard is made, or while it lives.
    static void expect(const QString& fragment);
    QmlMessagesFail(const QmlMessagesFail&) = delete;
    QmlMessagesFail& operator=(const QmlMessagesFail&) = delete;

private:
    QtMessageHandler m_previous;
};
