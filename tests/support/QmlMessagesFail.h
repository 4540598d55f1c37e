#pragma once

#include <QtGlobal>

// While one lives, every QML warning or error fails the running test: a
// view that logs a TypeError or a missing property is broken even when
// its screenshot looks right. The messages still reach the test log.
//
//     QmlMessagesFail guard; // first, before any engine is made
class QmlMessagesFail {
public:
    QmlMessagesFail();
    ~QmlMessagesFail();
    QmlMessagesFail(const QmlMessagesFail&) = delete;
    QmlMessagesFail& operator=(const QmlMessagesFail&) = delete;

private:
    QtMessageHandler m_previous;
};
