// Reports, ignoring and likes on one Main with recording doubles: what is
// counted, what is stored, what goes out on the chat connection and what
// the user is told.
#include "BroadcastPlayer.h"
#include "CameraBroadcast.h"
#include "FormAnswer.h"
#include "Moderation.h"
#include "ScriptedWebHost.h"
#include "TestServices.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using rtmp::AmfValue;

namespace {
const QString heart = QStringLiteral("\u2764");

// The lambda below keeps `this` and appends to `calls`, so a rig must stay where it was built; the
// tests hold it as a local. `services` is declared before `main`, and `main` before `moderation`,
// so destruction runs the other way and neither object outlives what it was built on.
struct ModerationRig {
    struct Call {
        QString name;
        QList<AmfValue> args;
    };

    TestServices services{QStringLiteral("dev-me")};
    std::unique_ptr<Main> main;
    std::unique_ptr<Moderation> moderation;
    QList<Call> calls;

    ModerationRig() {
        main = std::make_unique<Main>(services.settings(QUrl()), services.services());
        // likeCounting expects this name and picture back in the posted form.
        main->myNCObject.UserName = QStringLiteral("@me");
        main->myNCObject.myPicURL = QStringLiteral("http://pics/me.png");
        moderation = std::make_unique<Moderation>(
            main.get(), [this](const QString& name, const QList<AmfValue>& args) {
                calls.append({name, args});
            });
    }

    // Names in the order the calls were made, so comparing with a list checks which calls went out
    // and how many.
    QStringList callNames() const {
        QStringList names;
        for (const Call& call : calls) {
            names.append(call.name);
        }
        return names;
    }
};
} // namespace

// Qt Test runs a slot once per row of the `_data` slot with the same name. The rig is built inside
// the test, so no count or flag carries over from one row to the next.
class TestModeration : public QObject {
    Q_OBJECT

private slots:
    // flagMe as it arrives, one reporter text after the other.
    void reportCounting_data() {
        // `flagged` is the state in Main, `stored` the flag in the profile, and `recorded` the
        // length of the reporter list afterwards.
        QTest::addColumn<double>("maxReports");
        QTest::addColumn<QStringList>("reporters");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("recorded");

        QStringList eight;
        for (int i = 1; i <= 8; ++i) {
            eight.append(QStringLiteral("dev-r%1").arg(i));
        }
        // Reaching the limit is not enough: with 8 recorded and maxReports 8, it takes one more
        // text to flag.
        QTest::newRow("eight distinct leave the camera") << 8.0 << eight << false << false << 8;
        // The full list decides before the duplicate check: dev-r3 is already among the 8, yet its
        // second text flags. The list stays at 8.
        QTest::newRow("a ninth from a known reporter flags")
            << 8.0 << eight + QStringList{"dev-r3"} << true << false << 8;
        QTest::newRow("a ninth new reporter flags")
            << 8.0 << eight + QStringList{"dev-r9"} << true << false << 8;
        // An empty list already meets a limit of 0, so the first text flags and is not recorded
        // itself.
        QTest::newRow("maxReports 0: the first flags")
            << 0.0 << QStringList{"dev-r1"} << true << false << 0;
        // Five texts come from two reporters, so 2 are recorded, which is below 3.
        QTest::newRow("repeats count once")
            << 3.0 << QStringList{"dev-r1", "dev-r1", "dev-r2", "dev-r1", "dev-r2"} << false
            << false << 2;
        // This text flags with only 1 of 8 recorded. It is not added to the list, and it is the
        // case where the profile is written too.
        QTest::newRow("the server's verdict flags for good")
            << 8.0 << QStringList{"dev-r1", "127.0.0.1"} << true << true << 1;
        // dev-r1 fills the list of 1 and dev-r2 flags. The verdict that follows is then ignored,
        // so `stored` stays false.
        QTest::newRow("nothing counts once flagged")
            << 1.0 << QStringList{"dev-r1", "dev-r2", "127.0.0.1"} << true << false << 1;
    }
    void reportCounting() {
        QFETCH(double, maxReports);
        QFETCH(QStringList, reporters);
        QFETCH(bool, flagged);
        QFETCH(bool, stored);
        QFETCH(int, recorded);
        ModerationRig rig;
        rig.main->maxReports = maxReports;
        // A spy records only what is emitted after it is attached, so it has to come before the
        // first report.
        QSignalSpy stop(rig.moderation.get(), &Moderation::broadcastMustStop);
        for (const QString& reporter : reporters) {
            rig.moderation->flaggedMe(reporter);
        }
        QCOMPARE(rig.main->isFlagged, flagged);
        QCOMPARE(rig.services.profiles.profile().isFlagged.value_or(false), stored);
        QCOMPARE(rig.moderation->flaggedNumber().size(), recorded);
        // The stop signal comes once, on the change to flagged, even when more texts follow.
        QCOMPARE(stop.size(), flagged ? 1 : 0);
        QVERIFY(rig.calls.isEmpty());
    }

    // The stored flag is read back by the next run: public rooms refuse the
    // camera, a private call still broadcasts. A run-only flag ends.
    void storedFlagOutlivesTheRun_data() {
        QTest::addColumn<QString>("reporter");
        QTest::addColumn<bool>("flaggedAfterRestart");
        QTest::newRow("server's verdict") << "127.0.0.1" << true;
        QTest::newRow("over the limit") << "dev-r1" << false;
    }
    void storedFlagOutlivesTheRun() {
        QFETCH(QString, reporter);
        QFETCH(bool, flaggedAfterRestart);
        ModerationRig rig;
        // With a limit of 0 both rows flag at once, so they differ only in what was stored.
        rig.main->maxReports = 0;
        rig.moderation->flaggedMe(reporter);
        QVERIFY(rig.main->isFlagged);

        // A second manager on the same directory and credentials has to read what the first one
        // wrote, not its memory. It is declared before `restarted`, which uses it, and so outlives
        // it.
        ProfileManager reread(rig.services.dir.path(), &rig.services.credentials);
        Main::Services services = rig.services.services();
        services.profiles = &reread;
        Main restarted(rig.services.settings(QUrl()), services);
        QCOMPARE(restarted.isFlagged, flaggedAfterRestart);
        using Action = CameraBroadcast::TabAction;
        QCOMPARE(CameraBroadcast::tabRule(restarted.isFlagged, false, false, true),
                 flaggedAfterRestart ? Action::FlaggedToast : Action::PermissionStep);
        // With the second argument true the flag no longer matters: both rows expect the
        // permission step.
        QCOMPARE(CameraBroadcast::tabRule(restarted.isFlagged, true, false, false),
                 Action::PermissionStep);
    }

    void reportConfirmation_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("report") << true;
        QTest::newRow("cancel") << false;
    }
    void reportConfirmation() {
        QFETCH(bool, confirm);
        ModerationRig rig;
        QSignalSpy closePlayer(rig.moderation.get(), &Moderation::playerMustClose);
        // The markup in the name must come through unchanged in the title, the toast and the call
        // argument.
        rig.moderation->reportConfirm("<b>Eva</b>");
        QVERIFY(rig.moderation->reportShown());
        QCOMPARE(rig.moderation->reportTitle(), QString("Report <b>Eva</b>"));
        if (confirm) {
            rig.moderation->confirmReport();
        } else {
            rig.moderation->cancelReport();
        }
        QVERIFY(!rig.moderation->reportShown());
        QCOMPARE(closePlayer.size(), confirm ? 1 : 0);
        QCOMPARE(rig.services.toast.shown,
                 confirm ? QStringList{"<b>Eva</b> has been reported"} : QStringList{});
        // A failed QCOMPARE leaves the test, so `calls[0]` is read only when exactly one call was
        // recorded.
        QCOMPARE(rig.callNames(), confirm ? QStringList{"flagThis"} : QStringList{});
        if (confirm) {
            QCOMPARE(rig.calls[0].args, QList<AmfValue>{"<b>Eva</b>"});
        }
    }

    void ignoringTwiceSendsOnce() {
        ModerationRig rig;
        QSignalSpy confirmed(rig.moderation.get(), &Moderation::ignoreConfirmed);
        // The second round opens and closes the popup like the first, but adds no list entry, call
        // or signal.
        for (int i = 0; i < 2; ++i) {
            rig.moderation->showIgnorePopUp("Eva", "dev-eva", "https://pics.example/eva.jpg");
            QVERIFY(rig.moderation->authorShown());
            QCOMPARE(rig.moderation->authorName(), QString("Eva"));
            rig.moderation->ignoreAuthor();
            QVERIFY(!rig.moderation->authorShown());
        }
        // The ignore list holds the second argument of showIgnorePopUp, while the call and the
        // signal carry the name.
        QCOMPARE(rig.main->ignoredPPL, QStringList{"dev-eva"});
        QCOMPARE(rig.callNames(), QStringList{"IgnoUser"});
        QCOMPARE(rig.calls[0].args, QList<AmfValue>{"Eva"});
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed[0][0].toString(), QString("Eva"));
    }

    // Other users' records name any address; only web pictures load.
    void authorPicture_data() {
        QTest::addColumn<QString>("picURL");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("http") << "http://127.0.0.1:8480/pics/a.jpg" << true;
        QTest::newRow("https") << "https://pics.example/a.jpg" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("resource") << "qrc:/assets/images/logo256.png" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        // The scheme is accepted here, but the three slashes leave the host empty, so the guest
        // picture is expected.
        QTest::newRow("no host") << "http:///a.jpg" << false;
    }
    void authorPicture() {
        QFETCH(QString, picURL);
        QFETCH(bool, loaded);
        ModerationRig rig;
        rig.moderation->showIgnorePopUp("Eva", "dev-eva", picURL);
        // The fallback is itself a qrc address, although a qrc address passed in as the picture is
        // refused.
        QCOMPARE(rig.moderation->authorPicture(),
                 loaded ? QUrl(picURL) : QUrl("qrc:/assets/images/guest.png"));
    }

    // A player's like button goes once pressed; a later player of the same
    // broadcaster shows it again, but the name is liked only once a run.
    void likingOncePerNameAndRun() {
        ModerationRig rig;
        rig.main->streamURL = QStringLiteral("rtmp://127.0.0.1:1/live");
        BroadcastPlayer player(rig.main.get(), rig.moderation.get());
        UserRow eva;
        eva.label = QStringLiteral("Eva");
        // Four presses in two rounds: the first press of a round shows the heart, and the second
        // finds the button gone and does nothing. Round two brings the button and the heart back,
        // but no second call or entry in myLikes.
        for (int round = 0; round < 2; ++round) {
            player.openVideoPlayer(eva);
            QVERIFY(player.likeShown());
            player.like();
            QVERIFY(!player.likeShown());
            player.like();
            player.closeCam();
        }
        QCOMPARE(rig.services.toast.shown, QStringList({heart, heart}));
        QCOMPARE(rig.callNames(), QStringList{"likeUser"});
        QCOMPARE(rig.calls[0].args, QList<AmfValue>{"Eva"});
        QCOMPARE(rig.main->myLikes, QStringList{"Eva"});
    }

    void likeCounting_data() {
        // -1: a count that was never set.
        QTest::addColumn<int>("startLikes");
        QTest::addColumn<int>("likesReceived");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<QList<double>>("updateLikes");

        QTest::newRow("five send nothing") << 12 << 5 << false << QList<double>{};
        QTest::newRow("the sixth sends") << 12 << 6 << false << QList<double>{18};
        // Sends follow the 6th and 12th like with the totals 12 + 6 = 18 and 12 + 12 = 24; the
        // 13th waits for the next batch.
        QTest::newRow("and the twelfth") << 12 << 13 << false << QList<double>{18, 24};
        QTest::newRow("in the background, without a toast") << 3 << 6 << true << QList<double>{9};
        QTest::newRow("an unset count starts at 0") << -1 << 1 << false << QList<double>{};
    }
    void likeCounting() {
        QFETCH(int, startLikes);
        QFETCH(int, likesReceived);
        QFETCH(bool, idle);
        QFETCH(QList<double>, updateLikes);
        ScriptedWebHost host;
        QVERIFY(host.listen());
        host.script("updateuser.php", {200, "OK"});
        ModerationRig rig;
        rig.main->regPHP = host.url().toString();
        // The batch size. The rows and the `% 6` below are worked out for this value and must
        // change with it.
        rig.main->phpCallNumber = 6;
        // For -1 the optional count is left unset, as opposed to being set to 0.
        if (startLikes >= 0) {
            rig.main->myNCObject.likes = startLikes;
        }
        rig.main->APPisIdle = idle;

        for (int i = 0; i < likesReceived; ++i) {
            rig.moderation->likeMe(QStringLiteral("<i>fan</i>"));
        }
        // For the unset row this is max(-1, 0) + 1 = 1. A count still unset would read as -1,
        // which no row expects.
        QCOMPARE(rig.main->myNCObject.likes.value_or(-1),
                 double(std::max(startLikes, 0) + likesReceived));
        // The counter starts again after a send: 13 likes leave 13 % 6 = 1.
        QCOMPARE(rig.main->updateEvery5, double(likesReceived % 6));
        QList<double> sent;
        for (const auto& call : rig.calls) {
            QCOMPARE(call.name, QString("updateLikes"));
            // `value(0)` gives a default AmfValue when the argument is missing, where indexing
            // would be out of range.
            sent.append(call.args.value(0).toNumber());
        }
        QCOMPARE(sent, updateLikes);
        // The chat calls are recorded directly, but the posts reach the host through the event
        // loop, so this check has to wait for them.
        QTRY_COMPARE(host.requests.size(), updateLikes.size());
        for (qsizetype i = 0; i < updateLikes.size(); ++i) {
            QCOMPARE(host.requests[i].path, QString("updateuser.php"));
            const FormVariables form = decodeFormAnswer(host.requests[i].body);
            QCOMPARE(form.value("user_name"), QString("@me"));
            QCOMPARE(form.value("user_picurl"), QString("http://pics/me.png"));
            // The total is a double; QString::number writes 18.0 as "18", and that is the text
            // expected in the form.
            QCOMPARE(form.value("user_likes"), QString::number(updateLikes[i]));
        }
        // There is one toast per like, not per batch. When idle the toasts are dropped, while
        // counting and sending go on as checked above.
        QCOMPARE(rig.services.toast.shown,
                 idle ? QStringList{} : QStringList(likesReceived, "<i>fan</i> " + heart));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included here, after the class
// definition it needs.
QTEST_MAIN(TestModeration)
#include "tst_moderation.moc"
