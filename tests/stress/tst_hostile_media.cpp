// A hostile media server on loopback floods the real player (BroadcastPlayer
// with its connection, stream, buffer and presenter) with media messages
// that cost it more than they carry: tiny messages by the million, stamps
// that jump back and forth. The player's memory stays bounded and comes
// back when it closes, and the window's thread keeps answering meanwhile.
#include "BroadcastPlayer.h"
#include "ChatConnection.h"
#include "ChunkStream.h"
#include "Command.h"
#include "Handshake.h"
#include "Main.h"
#include "Moderation.h"
#include "NetConnection.h"
#include "RemoteClient.h"
#include "ResidentMemory.h"
#include "TestServices.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <malloc.h>

using namespace rtmp;

namespace {
constexpr qint64 allowedGrowth = 100 * 1024 * 1024;
constexpr qint64 allowedAfterClose = 20 * 1024 * 1024;
// The window must answer input this soon while the flood runs; it waited
// for the whole flood before.
constexpr qint64 allowedGapMs = 100;

// What the flood sends: `count` audio messages on the played stream,
// message i stamped stamp(i).
struct Flood {
    QByteArray payload;
    qint64 count = 0;
    quint32 (*stamp)(qint64 i) = nullptr;
};

// Answers connect, createStream and play like a media server, then writes
// the flood as fast as the player takes it. It runs on a thread of its
// own, so the player's thread does only the player's work.
class FloodServer : public QObject {
public:
    explicit FloodServer(Flood flood)
        : m_flood(std::move(flood)) {}

    quint16 listen() {
        m_tcp = new QTcpServer(this);
        m_tcp->listen(QHostAddress::LocalHost, 0);
        connect(m_tcp, &QTcpServer::newConnection, this, &FloodServer::accept);
        return m_tcp->serverPort();
    }
    qint64 sent() const { return m_sent.load(); }
    bool finished() const { return m_sent.load() >= m_flood.count; }

private:
    void accept() {
        m_socket = m_tcp->nextPendingConnection();
        connect(m_socket, &QTcpSocket::readyRead, this, &FloodServer::onReadyRead);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &FloodServer::pump);
    }

    void onReadyRead() {
        m_input += m_socket->readAll();
        if (!m_handshake.isDone()) {
            m_socket->write(m_handshake.consume(m_input));
            if (!m_handshake.isDone()) {
                return;
            }
        }
        if (!m_in.feed(std::exchange(m_input, {}))) {
            m_socket->abort();
            return;
        }
        for (const RtmpMessage& message : m_in.takeMessages()) {
            if (const auto command = Command::decode(message)) {
                answer(*command);
            }
        }
    }

    void answer(const Command& command) {
        if (command.name == u"connect") {
            reply(Command{"_result",
                          command.transactionId,
                          AmfValue::null(),
                          {statusInfo("NetConnection.Connect.Success", "status", "")}},
                  0);
        } else if (command.name == u"createStream") {
            reply(Command{"_result", command.transactionId, AmfValue::null(), {1.0}}, 0);
        } else if (command.name == u"play") {
            reply(Command{"onStatus",
                          0,
                          AmfValue::null(),
                          {statusInfo("NetStream.Play.Start", "status", "")}},
                  1);
            m_flooding = true;
            pump();
        }
    }

    void reply(const Command& command, quint32 streamId) {
        m_socket->write(m_out.encode(command.encode(streamId)));
    }

    // Keeps about a megabyte waiting to be sent, so the flood goes at the
    // pace the player reads.
    void pump() {
        if (!m_flooding) {
            return;
        }
        while (m_socket->bytesToWrite() < 1024 * 1024 && m_sent.load() < m_flood.count) {
            QByteArray batch;
            for (int i = 0; i < 4096 && m_sent.load() < m_flood.count; ++i) {
                RtmpMessage message;
                message.type = RtmpMessage::Audio;
                message.chunkStreamId = RtmpMessage::AudioChunkStream;
                message.streamId = 1;
                message.timestamp = m_flood.stamp(m_sent.load());
                message.payload = m_flood.payload;
                batch += m_out.encode(message);
                ++m_sent;
            }
            m_socket->write(batch);
        }
    }

    Flood m_flood;
    QTcpServer* m_tcp = nullptr;
    QTcpSocket* m_socket = nullptr;
    Handshake m_handshake{Handshake::Role::Server};
    ChunkStream m_in;
    ChunkStream m_out;
    QByteArray m_input;
    bool m_flooding = false;
    std::atomic<qint64> m_sent{0};
};

// The longest wait of a 10 ms timer on this thread: how long input would
// have waited for the window.
class AnswerTime : public QObject {
public:
    AnswerTime() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_worstMs = std::max(m_worstMs, m_clock.restart() - 10); });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 worstMs() const { return m_worstMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_worstMs = 0;
};

// A viewer's player and what it needs, watching `name` at `url`.
struct Viewer {
    TestServices services{QStringLiteral("dev-hostile-media")};
    std::unique_ptr<Main> main;
    RemoteClient client;
    std::unique_ptr<ChatConnection> connection;
    std::unique_ptr<Moderation> moderation;
    std::unique_ptr<BroadcastPlayer> player;

    explicit Viewer(const QString& url) {
        main = std::make_unique<Main>(services.settings(QUrl()), services.services());
        main->myNCObject.UserName = QStringLiteral("viewer");
        main->streamURL = url;
        connection = std::make_unique<ChatConnection>(main.get(), &client);
        moderation = std::make_unique<Moderation>(main.get(), connection.get());
        player = std::make_unique<BroadcastPlayer>(main.get(), moderation.get());
    }
    void watch() {
        UserRow user;
        user.label = QStringLiteral("flooder");
        user.gender = QStringLiteral("female");
        user.streaming = true;
        player->onUserClick(user);
    }
};

quint32 sameStamp(qint64) {
    return 0;
}
quint32 backAndForth(qint64 i) {
    return i % 2 ? 0 : 900;
}
} // namespace

Q_DECLARE_METATYPE(Flood)

class TestHostileMedia : public QObject {
    Q_OBJECT

private slots:
    void floodsStayBounded_data() {
        QTest::addColumn<Flood>("flood");
        // 2 bytes each on the wire; nothing a decoder can use.
        QTest::newRow("4M one-byte messages") << Flood{QByteArray("\xAF", 1), 4000000, sameStamp};
        // A whole AAC header and one byte of data each.
        QTest::newRow("3M three-byte AAC frames")
            << Flood{QByteArray("\xAF\x01\x00", 3), 3000000, sameStamp};
        // Each stamp lands 900 ms behind the one before it, or ahead again.
        QTest::newRow("150k stamps back and forth")
            << Flood{QByteArray("\xAF\x01\x00", 3), 150000, backAndForth};
    }
    void floodsStayBounded() {
        QFETCH(Flood, flood);
        qputenv("QT_LOGGING_RULES", "brizzolan.*.info=false");
        QThread thread;
        thread.start();
        auto* server = new FloodServer(flood);
        server->moveToThread(&thread);
        quint16 port = 0;
        QMetaObject::invokeMethod(
            server, [&] { port = server->listen(); }, Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);

        // What earlier rows freed must not pass for this row's growth.
        malloc_trim(0);
        const qint64 before = residentBytes();
        qint64 peak = before;
        qint64 worstWaitMs = 0;
        {
            Viewer viewer(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port));
            QElapsedTimer clock;
            clock.start();
            viewer.watch();
            AnswerTime answers;
            QTimer sampler;
            QObject::connect(&sampler, &QTimer::timeout,
                             [&] { peak = std::max(peak, residentBytes()); });
            sampler.start(50);
            QVERIFY(QTest::qWaitFor([&] { return server->finished(); }, 90000));
            // What was sent is still on its way through the player.
            QTest::qWait(500);
            peak = std::max(peak, residentBytes());
            qInfo("%s: %lld messages in %lld ms; memory grew by %lld MiB at most; the window "
                  "waited %lld ms at most",
                  QTest::currentDataTag(), server->sent(), clock.elapsed(), (peak - before) >> 20,
                  answers.worstMs());
            worstWaitMs = answers.worstMs();
            viewer.player->closeCam();
        }
        QMetaObject::invokeMethod(server, &QObject::deleteLater);
        thread.quit();
        thread.wait();
        QTest::qWait(200);
        const qint64 after = residentBytes();
        qInfo("%s: %lld MiB more than before the player opened, after it closed",
              QTest::currentDataTag(), (after - before) >> 20);
        QVERIFY2(worstWaitMs <= allowedGapMs,
                 qPrintable(QString("the window waited %1 ms").arg(worstWaitMs)));
        QVERIFY2(peak - before <= allowedGrowth,
                 qPrintable(QString("grew by %1 MiB").arg((peak - before) >> 20)));
        QVERIFY2(
            after - before <= allowedAfterClose,
            qPrintable(QString("%1 MiB still held after closing").arg((after - before) >> 20)));
    }
};

QTEST_MAIN(TestHostileMedia)
#include "tst_hostile_media.moc"
