/*
 * Checks ServerCalls, which takes a call by name with AMF arguments, tests both and passes the
 * call to the handler set for that name. Recorder sets a handler for each name in the table, so a
 * test can compare what invoke() returns with what really reached a handler. A background switch
 * stands between the two: while it is on, some calls are dropped and others still go through. The
 * colour tests call colour() directly.
 */
#include "ChatWire.h"
#include "ServerCalls.h"

#include <QTest>

#include <cmath>

using rtmp::AmfValue;
using Args = QList<AmfValue>;

// QTest keeps column values by their metatype, which addColumn() and QFETCH look up. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(rtmp::AmfValue)

namespace {
// A table whose every call is recorded, with a background switch.
struct Recorder {
    // Read anew at each call through the lambda below, so a test can switch it between two calls
    // on the same table.
    bool idle = false;
    // The lambda holds this Recorder's address, so a Recorder must stay where it was built and not
    // be copied or moved.
    ServerCalls calls{[this] { return idle; }};
    // Calls that reached a handler, in order of arrival; a refused or dropped call leaves no
    // entry.
    QList<std::pair<QString, Args>> seen;

    Recorder() {
        for (const ServerCalls::Call& call : ServerCalls::table()) {
            // Each handler captures its own name, since the arguments alone do not tell which call
            // was made.
            calls.on(call.name, [this, name = call.name](const Args& a) {
                seen.append({name, a});
            });
        }
    }
};

// A value of another type than each kind of argument takes.
AmfValue wrongFor(const AmfValue& good) {
    // Text is replaced by an object and not by a number, because the colour of onChatMSG is taken
    // as a number too and the call would pass. Other values become text, which a count such as
    // that of currentRoomUsers refuses.
    return good.isString() ? AmfValue(rtmp::AmfObject{}) : AmfValue("text");
}
} // namespace

// A refusal is checked from two sides: invoke() returns false, and the number of recorded calls
// stays as it was.
class TestServerCalls : public QObject {
    Q_OBJECT

private slots:
    // The calls of the wire, a call of each as the server makes it, and
    // whether it is dropped while the app is in the background.
    void wire_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Args>("arguments");
        QTest::addColumn<bool>("dropsWhileIdle");
        QTest::newRow("setRoomNameAndID")
            << wire::toClient::setRoomNameAndID << Args{"Lobby", "lobby"} << false;
        QTest::newRow("currentRoomUsers") << wire::toClient::currentRoomUsers << Args{3.0} << false;
        QTest::newRow("onChatMSG")
            << wire::toClient::onChatMSG << Args{"hi", "ann", "255", "dev", "pic"} << true;
        QTest::newRow("onPVChatMSG")
            << wire::toClient::onPVChatMSG << Args{"hi", "ann", "dev", "pic"} << true;
        QTest::newRow("serverMSG") << wire::toClient::serverMSG << Args{"maintenance"} << true;
        QTest::newRow("receiveAdminMessage")
            << wire::toClient::receiveAdminMessage << Args{"noon"} << false;
        QTest::newRow("ignoredMe") << wire::toClient::ignoredMe << Args{"bob"} << true;
        QTest::newRow("likeMe") << wire::toClient::likeMe << Args{"bob"} << false;
        QTest::newRow("flagMe") << wire::toClient::flagMe << Args{"bob"} << false;
        QTest::newRow("rec2PV") << wire::toClient::rec2PV << Args{"bob", "dev", "pic"} << true;
        QTest::newRow("callAccepted") << wire::toClient::callAccepted << Args{"P2P_1"} << false;
        QTest::newRow("rejectedPV") << wire::toClient::rejectedPV << Args{"bob"} << false;
        QTest::newRow("serverMsg9") << wire::toClient::serverMsg9 << Args{"gone"} << true;
        QTest::newRow("roomDeleted") << wire::toClient::roomDeleted << Args{} << false;
        QTest::newRow("close") << wire::toClient::close << Args{} << false;
    }

    void wire() {
        QFETCH(QString, name);
        QFETCH(Args, arguments);
        QFETCH(bool, dropsWhileIdle);
        Recorder r;
        // In the foreground the handler must get the arguments unchanged: the colour "255" arrives
        // as that text and not as a number.
        QVERIFY(r.calls.invoke(name, arguments));
        QCOMPARE(r.seen.size(), 1);
        QCOMPARE(r.seen[0].first, name);
        QCOMPARE(r.seen[0].second, arguments);

        r.idle = true;
        // A dropped call returns false like a refused one. For onChatMSG the record stays at 1,
        // while likeMe goes through and makes it 2.
        QCOMPARE(r.calls.invoke(name, arguments), !dropsWhileIdle);
        QCOMPARE(r.seen.size(), dropsWhileIdle ? 1 : 2);
        // Without this the calls below could be turned away by the background switch, and the
        // argument checks would go untested.
        r.idle = false;

        // Every argument the handler reads is checked: a wrong type refuses
        // the call, and so do too few (the room identifier is not read).
        const qsizetype read = name == wire::toClient::setRoomNameAndID ? 1 : arguments.size();
        // roomDeleted and close take no arguments, so for them the loop does not run.
        for (qsizetype i = 0; i < read; ++i) {
            Args wrong = arguments;
            wrong[i] = wrongFor(arguments[i]);
            // The expected message has to be announced before the call that logs it, and the test
            // fails if it does not come.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has the wrong type"));
            QVERIFY2(!r.calls.invoke(name, wrong), qPrintable(QString::number(i)));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("needs"));
            // mid(0, i) keeps the first i arguments, so a call with five is tried with 0, 1, 2, 3
            // and 4 of them.
            QVERIFY(!r.calls.invoke(name, arguments.mid(0, i)));
        }
        // None of the refused calls in the loop may have reached a handler, so the count is the
        // one from before it.
        QCOMPARE(r.seen.size(), dropsWhileIdle ? 1 : 2);

        // The receiver the connection gets goes through the same checks.
        r.calls.client()->invoke(name, arguments);
        // The switch is off again, so this adds one entry for a dropping call as well.
        QCOMPARE(r.seen.size(), dropsWhileIdle ? 2 : 3);
    }

    // The rows above are the whole wire: no call is handled that the
    // server does not make.
    void tableHoldsTheWireAndNothingElse() {
        QStringList names;
        for (const ServerCalls::Call& call : ServerCalls::table()) {
            names.append(call.name);
        }
        // Sorting makes the order of the table irrelevant, but the list below must be kept sorted
        // by character code: "rec2PV" stands before "receiveAdminMessage" because '2' is below
        // 'e'. A name entered twice in the table fails here too.
        names.sort();
        QCOMPARE(names, QStringList({wire::toClient::callAccepted, wire::toClient::close,
                                     wire::toClient::currentRoomUsers, wire::toClient::flagMe,
                                     wire::toClient::ignoredMe, wire::toClient::likeMe,
                                     wire::toClient::onChatMSG, wire::toClient::onPVChatMSG,
                                     wire::toClient::rec2PV, wire::toClient::receiveAdminMessage,
                                     wire::toClient::rejectedPV, wire::toClient::roomDeleted,
                                     wire::toClient::serverMSG, wire::toClient::serverMsg9,
                                     wire::toClient::setRoomNameAndID}));
    }

    // What servers send differently from the wire's own form, and what no
    // handler may see.
    void arguments_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Args>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("colour as a number")
            << wire::toClient::onChatMSG << Args{"hi", "ann", 65280.0, "dev", "pic"} << true;
        QTest::newRow("colour text with spaces")
            << wire::toClient::onChatMSG << Args{"hi", "ann", " 255 ", "dev", "pic"} << true;
        // The room identifier is not read, so the call is taken without it or with one of another
        // type.
        QTest::newRow("room id missing")
            << wire::toClient::setRoomNameAndID << Args{"Lobby"} << true;
        QTest::newRow("room id a number")
            << wire::toClient::setRoomNameAndID << Args{"Lobby", 7.0} << true;
        QTest::newRow("more arguments than read")
            << wire::toClient::likeMe << Args{"bob", 1.0} << true;
        QTest::newRow("colour not a number")
            << wire::toClient::onChatMSG << Args{"hi", "ann", "red", "dev", "pic"} << false;
        QTest::newRow("colour negative")
            << wire::toClient::onChatMSG << Args{"hi", "ann", "-1", "dev", "pic"} << false;
        // 16777216 is 0xFFFFFF + 1, the first value that no longer fits in 24 bits.
        QTest::newRow("colour above 24 bits")
            << wire::toClient::onChatMSG << Args{"hi", "ann", 16777216.0, "dev", "pic"} << false;
        // NaN is neither below 0 nor above the limit, so a check that just looks for values
        // outside the range would let it through.
        QTest::newRow("colour not finite")
            << wire::toClient::onChatMSG << Args{"hi", "ann", std::nan(""), "dev", "pic"} << false;
        QTest::newRow("colour a boolean")
            << wire::toClient::onChatMSG << Args{"hi", "ann", true, "dev", "pic"} << false;
        QTest::newRow("null device") << wire::toClient::onChatMSG
                                     << Args{"hi", "ann", "255", AmfValue::null(), "pic"} << false;
        QTest::newRow("count as text") << wire::toClient::currentRoomUsers << Args{"300"} << false;
        QTest::newRow("unknown name") << "setRoomName" << Args{"X", "x"} << false;
    }

    void arguments() {
        QFETCH(QString, name);
        QFETCH(Args, arguments);
        QFETCH(bool, accepted);
        Recorder r;
        if (!accepted) {
            // An unknown name is logged as information, bad arguments as a warning; both texts
            // contain "ignored".
            QTest::ignoreMessage(name == "setRoomName" ? QtInfoMsg : QtWarningMsg,
                                 QRegularExpression("ignored"));
        }
        QCOMPARE(r.calls.invoke(name, arguments), accepted);
        QCOMPARE(r.seen.size(), accepted ? 1 : 0);
    }

    void colour_data() {
        QTest::addColumn<AmfValue>("value");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("decimal text") << AmfValue("16711680") << quint32(0xFF0000);
        QTest::newRow("number") << AmfValue(65280.0) << quint32(0x00FF00);
        QTest::newRow("white") << AmfValue(16777215.0) << quint32(0xFFFFFF);
        QTest::newRow("black as text") << AmfValue("0") << quint32(0);
        QTest::newRow("white as text") << AmfValue("16777215") << quint32(0xFFFFFF);
        QTest::newRow("leading zeros") << AmfValue("00000255") << quint32(255);
        QTest::newRow("spaces around") << AmfValue(" 12 ") << quint32(12);
        // A fraction is cut, not rounded: 12.9 gives 12.
        QTest::newRow("a fraction") << AmfValue("12.9") << quint32(12);
        QTest::newRow("an exponent") << AmfValue("1e3") << quint32(1000);
        QTest::newRow("a plus sign") << AmfValue("+5") << quint32(5);
        // Minus zero equals zero and is taken, while "-1" is refused in arguments_data().
        QTest::newRow("negative zero") << AmfValue("-0") << quint32(0);
    }

    void colour() {
        QFETCH(AmfValue, value);
        QFETCH(quint32, colour);
        // Comparing with an optional keeps black apart from a refusal: black is a present 0, a
        // refused value is nullopt.
        QCOMPARE(ServerCalls::colour(value), std::optional<quint32>(colour));
    }

    void colourRejected_data() {
        QTest::addColumn<AmfValue>("value");
        QTest::newRow("above 24 bits as text") << AmfValue("16777216");
        QTest::newRow("eight nines") << AmfValue("99999999");
        QTest::newRow("nine digits") << AmfValue("100000000");
        // Text is read as decimal, so the prefix 0x makes it invalid and does not give 16.
        QTest::newRow("hexadecimal") << AmfValue("0x10");
        QTest::newRow("empty") << AmfValue("");
        QTest::newRow("spaces only") << AmfValue("   ");
        QTest::newRow("digits then letters") << AmfValue("12a");
        // These are the digits 1 and 2 in Unicode's full-width form; they count as digits there
        // but are not ASCII.
        QTest::newRow("full-width digits") << AmfValue(QStringLiteral("\uFF11\uFF12"));
    }

    void colourRejected() {
        QFETCH(AmfValue, value);
        QCOMPARE(ServerCalls::colour(value), std::nullopt);
    }

    // A call of the wire that nothing handles yet is still taken, and only
    // the wire's names can be given a handler.
    void callsWithoutHandlerAreAccepted() {
        // The switch is fixed to foreground and no handler is set, so the result depends on the
        // table and the arguments alone.
        ServerCalls calls([] { return false; });
        QVERIFY(calls.invoke(wire::toClient::rec2PV, {"bob", "dev", "pic"}));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no server call"));
        // on() reports an unknown name by returning false, and a later invoke() of that name is
        // still refused.
        QVERIFY(!calls.on("setRoomName", [](const Args&) {}));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("unknown"));
        QVERIFY(!calls.invoke("setRoomName", {"X"}));
    }
};

QTEST_GUILESS_MAIN(TestServerCalls)
#include "tst_server_calls.moc"
