/*
 * Checks that ScreenSaverKeepAwake asks the D-Bus screen-saver service without blocking, and copes
 * when there is none. A dbus-daemon started for the tests prints the address that all connections
 * use, so it must be running first. The fake service stores calls instead of answering, which lets
 * the test look at the client before and after the reply it sends by hand.
 */
#include "KeepAwake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {
// A screen-saver service that answers only when told to.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // Calls still waiting for an answer; the test builds the reply from the stored message.
    QList<QDBusMessage> asked;

public slots:
    uint Inhibit(const QString& application, const QString& reason, const QDBusMessage& call) {
        Q_UNUSED(application);
        Q_UNUSED(reason);
        // Tells Qt not to answer with the return value. Otherwise the client would get the 0 below
        // at once.
        call.setDelayedReply(true);
        asked.append(call);
        return 0;
    }
};
} // namespace

// The inhibition against a private bus, with the service in this very
// thread: a request that waited for its answer could never get one.
class TestKeepAwake : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;

private slots:
    void initTestCase() {
        // The address goes to standard output, and without forking the daemon stays the child that
        // kill() ends.
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon is missing (scripts/setup)");
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase() {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void startUpDoesNotWaitForTheService() {
        QDBusConnection service = QDBusConnection::connectToBus(m_address, "service");
        FakeScreenSaver saver;
        QVERIFY(service.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService("org.freedesktop.ScreenSaver"));

        ScreenSaverKeepAwake keepAwake(QDBusConnection::connectToBus(m_address, "client"));
        QSignalSpy answered(&keepAwake, &ScreenSaverKeepAwake::answered);
        keepAwake.keepAwake();
        // keepAwake() has returned while the service has not even seen the call.
        QCOMPARE(keepAwake.cookie(), 0u);
        QTRY_COMPARE(saver.asked.size(), 1);
        QCOMPARE(saver.asked[0].arguments(), (QList<QVariant>{"Brizzolan", "video chat"}));

        service.send(saver.asked[0].createReply(QVariant::fromValue(quint32(42))));
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(keepAwake.cookie(), 42u);
        // Asked once per run.
        keepAwake.keepAwake();
        // Gives an unwanted second call time to arrive.
        QTest::qWait(100);
        QCOMPARE(saver.asked.size(), 1);

        service.unregisterService("org.freedesktop.ScreenSaver");
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
    }

    // With no owner of the name the call ends in an error: answered is still emitted once, and the
    // cookie stays 0.
    void noServiceIsNoFault() {
        ScreenSaverKeepAwake keepAwake(QDBusConnection::connectToBus(m_address, "lonely"));
        QSignalSpy answered(&keepAwake, &ScreenSaverKeepAwake::answered);
        keepAwake.keepAwake();
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(keepAwake.cookie(), 0u);
        QDBusConnection::disconnectFromBus("lonely");
    }
};

QTEST_GUILESS_MAIN(TestKeepAwake)
#include "tst_keep_awake.moc"
