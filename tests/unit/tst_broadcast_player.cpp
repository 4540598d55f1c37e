/*
 * Tests three static rules of BroadcastPlayer as plain functions of their arguments: what a tap on
 * a user's row does, which stream name is requested, and how a stream status code is answered. No
 * player or connection is made, and row() builds the users for the first two.
 */
#include "BroadcastPlayer.h"

#include <QTest>

using Tap = BroadcastPlayer::Tap;
using Reaction = BroadcastPlayer::StatusReaction;

Q_DECLARE_METATYPE(BroadcastPlayer::Tap)
Q_DECLARE_METATYPE(BroadcastPlayer::StatusReaction)

namespace {
// Single bits, so that a row can combine them with |, and 0 means neither.
enum Flag { Streaming = 1, SafeCam = 2 };

UserRow row(const QString& name, const QString& gender, int flags) {
    UserRow user;
    user.label = name;
    user.gender = gender;
    user.streaming = flags & Streaming;
    user.safeCam = flags & SafeCam;
    // Derived from the name, so streamName can predict the device form as well.
    user.deviceID = "device-" + name;
    return user;
}
} // namespace

class TestBroadcastPlayer : public QObject {
    Q_OBJECT

private slots:
    void tapRule_data() {
        QTest::addColumn<UserRow>("user");
        QTest::addColumn<bool>("activeCall");
        QTest::addColumn<Tap>("tap");

        // The viewer's own row is ruled out first, even while streaming or in a call. During a
        // call a streaming row opens the player whatever the gender, and one that is not streaming
        // does nothing. Outside a call the player needs a stream from a woman or a safe-cam user;
        // other rows get the pop-up.
        QTest::newRow("own row") << row("Me", "female", Streaming) << false << Tap::Nothing;
        QTest::newRow("own row in a call")
            << row("Me", "female", Streaming) << true << Tap::Nothing;
        QTest::newRow("call, streaming man")
            << row("Bob", "male", Streaming) << true << Tap::OpenPlayer;
        QTest::newRow("call, man not streaming") << row("Bob", "male", 0) << true << Tap::Nothing;
        QTest::newRow("streaming woman")
            << row("Eva", "female", Streaming) << false << Tap::OpenPlayer;
        QTest::newRow("woman not streaming") << row("Eva", "female", 0) << false << Tap::UserPopup;
        QTest::newRow("streaming man") << row("Bob", "male", Streaming) << false << Tap::UserPopup;
        QTest::newRow("streaming safe-cam man")
            << row("Bob", "male", Streaming | SafeCam) << false << Tap::OpenPlayer;
        QTest::newRow("safe-cam man not streaming")
            << row("Bob", "male", SafeCam) << false << Tap::UserPopup;
        QTest::newRow("streaming, gender unknown")
            << row("Kim", "", Streaming) << false << Tap::UserPopup;
        // The gender is matched exactly, so "Female" counts as unknown.
        QTest::newRow("gender in capitals is not female")
            << row("Eva", "Female", Streaming) << false << Tap::UserPopup;
    }
    void tapRule() {
        QFETCH(UserRow, user);
        QFETCH(bool, activeCall);
        QFETCH(Tap, tap);
        QCOMPARE(BroadcastPlayer::tapRule(user, "Me", activeCall), tap);
    }

    // The viewer asks for the name the broadcaster publishes under; a "?"
    // is escaped, since the media server would cut the name there.
    void streamName() {
        const UserRow eva = row("Eva #1/?x=100%", "female", Streaming);
        // The percent sign is escaped too, so a name that already contains "%3F" stays distinct
        // from one with a "?". Space, # and / pass unchanged. The second argument picks the device
        // ID instead of the label, with the same escaping.
        QCOMPARE(BroadcastPlayer::streamName(eva, false), QString("Eva #1/%3Fx=100%25"));
        QCOMPARE(BroadcastPlayer::streamName(eva, true), QString("device-Eva #1/%3Fx=100%25"));
    }

    void statusRule_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("bufferLengthMs");
        QTest::addColumn<bool>("unpublished");
        QTest::addColumn<Reaction>("reaction");

        QTest::newRow("full") << "NetStream.Buffer.Full" << 2000 << false << Reaction{true, false};
        // The limit itself is still accepted: 6000 ms sets only the first flag, and 6001 sets the
        // second as well.
        QTest::newRow("full at the backlog limit")
            << "NetStream.Buffer.Full" << 6000 << false << Reaction{true, false};
        QTest::newRow("full with a backlog")
            << "NetStream.Buffer.Full" << 6001 << false << Reaction{true, true};
        // The unpublished flag decides here: the same code without an earlier unpublish gives an
        // empty reaction in the next row.
        QTest::newRow("publisher back")
            << "NetStream.Play.PublishNotify" << 0 << true << Reaction{false, true};
        QTest::newRow("publisher announced to a new play")
            << "NetStream.Play.PublishNotify" << 0 << false << Reaction{};
        QTest::newRow("empty: a stall bounds the buffer")
            << "NetStream.Buffer.Empty" << 0 << true << Reaction{false, false, true};
        // The 9000 ms are over the backlog limit but have no effect, as the length matters only
        // for Buffer.Full.
        QTest::newRow("publisher gone")
            << "NetStream.Play.UnpublishNotify" << 9000 << false << Reaction{};
        QTest::newRow("play start") << "NetStream.Play.Start" << 0 << true << Reaction{};
    }
    void statusRule() {
        QFETCH(QString, code);
        QFETCH(int, bufferLengthMs);
        QFETCH(bool, unpublished);
        QFETCH(Reaction, reaction);
        // The column is an int so that rows can use plain literals. The cast means that a row must
        // not hold a negative length.
        QCOMPARE(BroadcastPlayer::statusRule(code, quint32(bufferLengthMs), unpublished), reaction);
    }
};

QTEST_GUILESS_MAIN(TestBroadcastPlayer)
#include "tst_broadcast_player.moc"
