#include "InAppCameraPermission.h"

#include <QSignalSpy>
#include <QTest>

// The desktop's own prompt: asked once in a run when allowed, asked again
// after a refusal.
class TestCameraPermission : public QObject {
    Q_OBJECT

private slots:
    void promptOnceAllowed() {
        InAppCameraPermission permission;
        QSignalSpy answers(&permission, &CameraPermission::answered);
        QVERIFY(permission.status() != "granted");
        QVERIFY(!permission.isPending());
        permission.answer(true);
        QCOMPARE(answers.size(), 0);

        permission.request();
        QVERIFY(permission.isPending());
        permission.answer(false);
        QVERIFY(!permission.isPending());
        QCOMPARE(answers.takeFirst().at(0).toString(), QString("denied"));
        QVERIFY(permission.status() != "granted");

        permission.request();
        QVERIFY(permission.isPending());
        permission.answer(true);
        QCOMPARE(answers.takeFirst().at(0).toString(), QString("granted"));
        QCOMPARE(permission.status(), QString("granted"));

        // Granted for the rest of the run: answered without a prompt.
        permission.request();
        QVERIFY(!permission.isPending());
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.takeFirst().at(0).toString(), QString("granted"));
    }
};

QTEST_GUILESS_MAIN(TestCameraPermission)
#include "tst_camera_permission.moc"
