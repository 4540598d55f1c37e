// Reports, ignoring and likes between signed-in apps on the real dev stack,
// with the stack's scripted reporters and likers where many are needed.
#include "CameraBroadcast.h"
#include "ChatConnection.h"
#include "HomeRig.h"
#include "Moderation.h"
#include "PrivateMessages.h"
#include "RoomChat.h"

#include <QTest>

namespace {
const QString heart = QStringLiteral("\u2764");

double likesOf(const HomeScreen* home, const QString& name) {
    if (rtmp::SharedObject* users = home->chatConnection()->usersSO()) {
        for (const rtmp::AmfValue& record : users->data()) {
            if (record["UserName"].toString() == name) {
                return record["likes"].toNumber(-1);
            }
        }
    }
    return -1;
}

// Broadcasting on the recording publisher of the rig's home screen.
void startBroadcast(HomeRig& rig) {
    rig.cameraPermission.currentStatus = QStringLiteral("granted");
    rig.main->agreeCam = true;
    rig.home()->tabHandler(HomeScreen::CameraTab);
}
} // namespace

class TestHomeModeration : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    // The configuration's maxReports is 8: eight distinct reporters leave
    // the camera on, the ninth report stops it.
    void reportsFromTheStackStopTheBroadcast_data() {
        QTest::addColumn<QString>("ninth");
        QTest::newRow("from a known reporter") << "1";
        QTest::newRow("from a new reporter") << "9";
    }
    void reportsFromTheStackStopTheBroadcast() {
        QFETCH(QString, ninth);
        HomeRig bob(*m_stack, "@bob");
        bob.main->authUser = true;
        QVERIFY(bob.signIn());
        QVERIFY(bob.inRoom("Lobby (1)"));
        QCOMPARE(bob.main->maxReports, 8.0);
        startBroadcast(bob);
        QVERIFY(bob.home()->camera()->sendingCam());

        QVERIFY(m_stack->control({{"reportUser", "8:@bob"}}));
        QTRY_COMPARE(bob.home()->moderation()->flaggedNumber().size(), 8);
        QVERIFY(!bob.main->isFlagged);
        QVERIFY(bob.home()->camera()->sendingCam());

        QVERIFY(m_stack->control({{"reportUser", ninth + ":@bob"}}));
        QTRY_VERIFY(bob.main->isFlagged);
        QVERIFY(!bob.home()->camera()->sendingCam());
        QCOMPARE(bob.publishers.constLast()->count("stop"), 1);
        QVERIFY(!bob.profiles.profile().isFlagged.value_or(false));
    }

    // A user's report reaches the reported app under the reporter's device
    // id; only the operator's flag is the server's own verdict.
    void userReportsCountOperatorFlagsForGood() {
        HomeRig ana(*m_stack, "@ana");
        HomeRig bob(*m_stack, "@bob");
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        QVERIFY(ana.inRoom("Lobby (2)"));
        QVERIFY(bob.inRoom("Lobby (2)"));

        ana.home()->moderation()->reportConfirm("@bob");
        ana.home()->moderation()->confirmReport();
        QCOMPARE(ana.toast.shown, QStringList{"@bob has been reported"});
        QTRY_COMPARE(bob.home()->moderation()->flaggedNumber(), QStringList{"dev-@ana"});
        QVERIFY(!bob.main->isFlagged);

        QVERIFY(m_stack->control({{"flagUser", "@bob"}}));
        QTRY_VERIFY(bob.main->isFlagged);
        QVERIFY(bob.profiles.profile().isFlagged.value_or(false));
        bob.home()->tabHandler(HomeScreen::CameraTab);
        QVERIFY(!bob.home()->camera()->sendingCam());
    }

    // A like shows on the liked side with its toast; every sixth sends the
    // count to the web host and the room, where the others read it.
    void likesShowOnTheOtherSide() {
        HomeRig ana(*m_stack, "@ana");
        HomeRig bob(*m_stack, "@bob");
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        bob.main->myNCObject.likes = 12;
        QVERIFY(ana.inRoom("Lobby (2)"));
        QVERIFY(bob.inRoom("Lobby (2)"));
        QCOMPARE(bob.main->phpCallNumber, 6.0);
        const int updatesBefore = m_stack->stats().value("updateuser.php").toInt();

        ana.home()->moderation()->like("@bob");
        QTRY_COMPARE(bob.toast.shown, QStringList{"@ana " + heart});
        QCOMPARE(bob.main->myNCObject.likes, std::optional<double>(13));

        bob.main->APPisIdle = true;
        QVERIFY(m_stack->control({{"likeBurst", "5:@bob"}}));
        QTRY_COMPARE(bob.main->myNCObject.likes, std::optional<double>(18));
        QCOMPARE(bob.toast.shown.size(), 1);
        bob.main->APPisIdle = false;
        QTRY_COMPARE(likesOf(ana.home(), "@bob"), 18.0);
        QTRY_COMPARE(m_stack->stats().value("updateuser.php").toInt(), updatesBefore + 1);
    }

    // After the author pop-up's Ignore, that user's room and private
    // messages stop here; the ignored user is told.
    void ignoredUsersMessagesStopArriving() {
        HomeRig ana(*m_stack, "@ana");
        HomeRig bob(*m_stack, "@bob");
        ana.main->authUser = true;
        bob.profiles.update([](Profile& p) { p.acceptPrivateMessages = true; });
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        QVERIFY(ana.inRoom("Lobby (2)"));
        QVERIFY(bob.inRoom("Lobby (2)"));

        ana.home()->roomChat()->sendMessage("before");
        QTRY_VERIFY(bob.cached("before"));
        const ChatModel* model = bob.home()->roomChat()->model();
        QTRY_COMPARE(model->lines().constLast().message, QString("before"));
        bob.home()->roomChat()->model()->ignoreClicked(model->rowCount() - 1);
        QCOMPARE(bob.home()->moderation()->authorName(), QString("@ana"));
        bob.home()->moderation()->ignoreAuthor();
        QCOMPARE(bob.main->ignoredPPL, QStringList{"dev-@ana"});
        QTRY_COMPARE(model->lines().constLast().label.contains("@ana has been ignored"), true);
        QTRY_VERIFY(std::any_of(
            ana.home()->roomChat()->model()->lines().cbegin(),
            ana.home()->roomChat()->model()->lines().cend(),
            [](const ChatLine& line) { return line.label.contains("@bob ignored me"); }));

        ana.home()->roomChat()->sendMessage("after");
        QVERIFY(ana.home()->privateMessages()->openPanelFor("@bob") ==
                PrivateMessages::Opening::Opened);
        ana.home()->privateMessages()->sendPM("private after");
        ana.home()->roomChat()->sendMessage("marker");
        // The server has relayed all three once the sender has its marker;
        // a line of a third user then comes to bob after them.
        QTRY_VERIFY(ana.cached("marker"));
        HomeRig cid(*m_stack, "cid");
        QVERIFY(cid.signIn());
        QVERIFY(cid.inRoom("Lobby (3)"));
        cid.home()->roomChat()->sendMessage("from cid");
        QTRY_VERIFY(bob.cached("from cid"));
        QVERIFY(!bob.cached("after"));
        QVERIFY(!bob.cached("private after"));
    }
};

QTEST_MAIN(TestHomeModeration)
#include "tst_home_moderation.moc"
