/*
 * Installs a message handler that passes messages on to the earlier one and then fails the test on
 * an unexpected QML warning or error. A Qt message handler is a plain function with no object, so
 * the earlier handler and the expected fragments are kept in file-wide variables. expect() fills
 * the list, and the guard's destructor empties it.
 */
#include "QmlMessagesFail.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>

namespace {
QtMessageHandler s_previous = nullptr;
QStringList s_expected;

bool wasExpected(const QString& message) {
    for (qsizetype i = 0; i < s_expected.size(); ++i) {
        if (message.contains(s_expected[i])) {
            // Uses the entry up, so a fragment declared twice lets two messages pass.
            s_expected.removeAt(i);
            return true;
        }
    }
    return false;
}

// What the QML engine says comes under its own categories, or names the
// file and line of a view, or no file at all for engine-wide errors.
bool fromQml(const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    return category == u"qml" || category == u"js" || category.startsWith(u"qt.qml") ||
           message.contains(u".qml:") || message.startsWith(u"<Unknown File>:") ||
           message.startsWith(u"QQml");
}

void failOnQml(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (s_previous) {
        s_previous(type, context, message);
    }
    const bool bad = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    // wasExpected() stands last because it removes an entry: a debug line or a message from
    // another thread must not use one up. Such messages are logged without failing the test.
    if (bad && fromQml(context, message) && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread() &&
        !wasExpected(message)) {
        QTest::qFail(qPrintable(QStringLiteral("QML: ") + message), __FILE__, __LINE__);
    }
}
} // namespace

QmlMessagesFail::QmlMessagesFail()
    : m_previous(qInstallMessageHandler(failOnQml)) {
    s_previous = m_previous;
}

QmlMessagesFail::~QmlMessagesFail() {
    qInstallMessageHandler(m_previous);
    s_previous = nullptr;
    s_expected.clear();
}

void QmlMessagesFail::expect(const QString& fragment) {
    s_expected.append(fragment);
}
