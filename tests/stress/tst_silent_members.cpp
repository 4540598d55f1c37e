// Ten members of a busy room that never read what the dev messaging server
// sends them: the server drops them instead of buffering for them, its
// memory stays bounded and comes back, and the members who do read keep
// chatting meanwhile.
#include "ChatWire.h"
#include "Command.h"
#include "DevStack.h"
#include "RawRtmpPeer.h"
#include "ResidentMemory.h"
#include "messaging/ChatClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace rtmp;

namespace {
constexpr int silentCount = 10;
// Ten connections at their bound on unsent bytes, and room to spare; an
// unbounded server passes it within seconds of this flood.
constexpr qint64 allowedGrowth = 96 * 1024 * 1024;
// What may stay after they are gone: their queues go back to the system.
constexpr qint64 allowedAfter = 8 * 1024 * 1024;

QString silentName(int i) {
    return QStringLiteral("silent%1").arg(i);
}

std::unique_ptr<RawRtmpPeer> enterSilently(quint16 port, const QString& room, int i) {
    auto peer = std::make_unique<RawRtmpPeer>(Handshake::Role::Client);
    peer->connectToHost(port);
    if (!peer->waitForHandshake()) {
        return nullptr;
    }
    AmfObject object;
    object.set("app", room);
    object.set("tcUrl", QStringLiteral("rtmp://127.0.0.1:%1/%2").arg(port).arg(room));
    object.set("objectEncoding", 0.0);
    const AmfObject record =
        connectRecord(silentName(i), QStringLiteral("silent-device-%1").arg(i));
    peer->send(Command{"connect", 1, AmfValue(object), {AmfValue(record)}}.encode());
    if (!QTest::qWaitFor([&] { return peer->hasReceivedCommand("_result"); }, 10000)) {
        return nullptr;
    }
    peer->stopReading();
    return peer;
}
} // namespace

class TestSilentMembers : public QObject {
    Q_OBJECT

private slots:
    void serverDropsMembersThatNeverRead() {
        qputenv("QT_LOGGING_RULES", "brizzolan.*.info=false");
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        const QString room = QStringLiteral("chat/party");
        const QString url = stack.rtmpUrl().toString() + room;

        ChatClient talker;
        ChatClient listener;
        QVERIFY(talker.enter(url, connectRecord("talker", "talker-device")));
        QVERIFY(listener.enter(url, connectRecord("listener", "listener-device")));
        std::vector<std::unique_ptr<RawRtmpPeer>> silent;
        for (int i = 0; i < silentCount; ++i) {
            silent.push_back(enterSilently(stack.rtmpUrl().port(), room, i));
            QVERIFY(silent.back());
        }
        QTRY_VERIFY(!talker.userRecord(silentName(silentCount - 1)).isUndefined());
        const qint64 before = residentBytes(stack.processId());
        QVERIFY(before > 0);

        const QString line(900, QLatin1Char('x'));
        QStringList heardWords;
        // What the readers log is this process's memory, not the server's:
        // keep only what the listener says.
        const auto forgetFlood = [&] {
            for (const auto& call : listener.callsNamed(wire::toClient::onChatMSG)) {
                if (call.arguments.value(0).toString() != line) {
                    heardWords.append(call.arguments.value(0).toString());
                }
            }
            talker.calls.clear();
            listener.calls.clear();
        };
        QTimer flood;
        connect(&flood, &QTimer::timeout, this, [&] {
            for (int i = 0; i < 20; ++i) {
                talker.connection.call(wire::toServer::onChatMSG, {line, 0.0});
            }
            forgetFlood();
        });
        flood.start(5);

        // The listener says something each 100 ms once it heard its last words.
        int said = 0;
        QElapsedTimer waiting;
        QTimer chat;
        connect(&chat, &QTimer::timeout, this, [&] {
            if (said > 0 && !heardWords.contains(QStringLiteral("still here %1").arg(said))) {
                return;
            }
            listener.connection.call(wire::toServer::onChatMSG,
                                     {QStringLiteral("still here %1").arg(++said), 0.0});
            waiting.start();
        });
        chat.start(100);

        qint64 peak = before;
        const auto silentGone = [&] {
            for (int i = 0; i < silentCount; ++i) {
                if (!talker.userRecord(silentName(i)).isUndefined()) {
                    return false;
                }
            }
            return true;
        };
        const auto unheard = [&] { return said > 0 && waiting.elapsed() > 5000; };
        // A real event loop, so that the flood and the readers run at full pace.
        QEventLoop loop;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            forgetFlood();
            peak = qMax(peak, residentBytes(stack.processId()));
            if (silentGone() || peak - before > allowedGrowth || unheard()) {
                loop.quit();
            }
        });
        watch.start(20);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        watch.stop();
        chat.stop();
        flood.stop();
        QVERIFY2(peak - before <= allowedGrowth,
                 qPrintable(QStringLiteral("server grew by %1 MiB").arg((peak - before) >> 20)));
        QVERIFY2(!unheard(), "a member who reads stopped hearing the room");
        QVERIFY(silentGone());
        QVERIFY(listener.connection.isConnected());
        QVERIFY(talker.connection.isConnected());

        silent.clear();
        QVERIFY(syncRoom(listener, {&talker, &listener}));
        const qint64 after = residentBytes(stack.processId());
        QVERIFY2(after - before <= allowedAfter,
                 qPrintable(QStringLiteral("server kept %1 MiB").arg((after - before) >> 20)));
        qInfo("server memory: %lld MiB before, %lld MiB at most, %lld MiB after", before >> 20,
              peak >> 20, after >> 20);
    }
};

QTEST_GUILESS_MAIN(TestSilentMembers)
#include "tst_silent_members.moc"
