/*
 * Drives the room chat from both ends: typed text goes in through sendMessage, and the server's
 * messages through the rig's receive. A typed message ends up either as a recorded server call or
 * as a held-back line in the model; a received one goes to the model and to the message cache. The
 * settings, the last sent text, the ignore list and the cache live in rig.main, which outlasts a
 * single chat object. Most tests set that state, call createChat and then compare the model, the
 * cache and the recorded calls. Labels are judged by rendering them in a QTextDocument.
 */
#include "ChatLines.h"
#include "ChatWire.h"
#include "WordFilter.h"
#include "support/RoomChatRig.h"

#include <QColor>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using rtmp::AmfValue;

// Lets a ChatLine be a column of test data, as labels_data needs. The macro specialises a Qt
// template, so it has to stand outside any namespace and ahead of that use.
Q_DECLARE_METATYPE(ChatLine)

namespace {
// The label as a reader sees it: runs of text with their looks, written
// "text|b|i|#RRGGBB" ("-" for a look that is off, nothing for no colour).
QStringList looks(const QString& label) {
    QTextDocument document;
    document.setHtml(label);
    QStringList runs;
    QString last;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString look = QStringLiteral("|%1|%2|%3")
                                     .arg(format.fontWeight() >= QFont::Bold ? "b" : "-",
                                          format.fontItalic() ? "i" : "-",
                                          format.foreground().style() == Qt::NoBrush
                                              ? QString()
                                              : format.foreground().color().name().toUpper());
            if (!runs.isEmpty() && look == last) {
                // The look stands at the end of the run, so the new text goes in just before it:
                // "ab|b|-|" followed by "cd" of the same look becomes "abcd|b|-|".
                runs.last().insert(runs.last().size() - look.size(), fragment.text());
            } else {
                runs.append(fragment.text() + look);
            }
            last = look;
        }
    }
    return runs;
}

// Going through a document drops the tags and decodes the entities, so escaped markup comes back
// as the characters the sender typed.
QString shownText(const ChatLine& line) {
    QTextDocument document;
    document.setHtml(line.label);
    return document.toPlainText();
}

QStringList shownTexts(const QList<ChatLine>& lines) {
    QStringList texts;
    for (const ChatLine& line : lines) {
        texts.append(shownText(line));
    }
    return texts;
}

QStringList sentTexts(const QList<RoomChatRig::Call>& calls) {
    QStringList texts;
    for (const auto& call : calls) {
        texts.append(call.args.value(0).toString());
    }
    return texts;
}
} // namespace

class TestRoomChat : public QObject {
    Q_OBJECT

private slots:
    // The checks before a message goes out, one sequence of sends per row.
    void sendRules_data() {
        QTest::addColumn<QStringList>("badWords");
        QTest::addColumn<QString>("lastMSG");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("heldBack");

        const QStringList words{"sex", "ass"};
        QTest::newRow("passes, lowered") << words << "" << QStringList{"Hello There"}
                                         << QStringList{"hello there"} << QStringList{};
        // The first send stores "hello" in lastMSG; "Hello" is lowered before the comparison, so
        // it counts as a repeat.
        QTest::newRow("same text twice") << words << "" << QStringList{"hello", "Hello"}
                                         << QStringList{"hello"} << QStringList{"me: hello"};
        QTest::newRow("repeat of the run's last message, before any send here")
            << words << "hello" << QStringList{"hello"} << QStringList{}
            << QStringList{"me: hello"};
        // The repeat test sees the digit, lastMSG does not.
        QTest::newRow("hi 5 twice") << words << "" << QStringList{"hi 5", "hi 5"}
                                    << QStringList{"hi ", "hi "} << QStringList{};
        // Stripping the digits leaves nothing, so there is neither a call nor a held-back line.
        QTest::newRow("only digits")
            << words << "" << QStringList{"12345"} << QStringList{} << QStringList{};
        // The empty text equals the empty lastMSG, yet it must not show up as a held-back repeat.
        QTest::newRow("empty input")
            << words << "" << QStringList{""} << QStringList{} << QStringList{};
        // Only the 1 goes, as it is the first run; the 2 and the 33 stay.
        QTest::newRow("first run of digits only")
            << words << "" << QStringList{"a1b2 33"} << QStringList{"ab2 33"} << QStringList{};
        // The $ is read as an s only for the check; the held-back line still shows "$ex".
        QTest::newRow("dollar for s")
            << words << "" << QStringList{"$EX"} << QStringList{} << QStringList{"me: $ex"};
        // "12" goes before the check; the 3 that is left reads as an e.
        QTest::newRow("held back as it stands after the digits")
            << words << "" << QStringList{"ab12cd s3x"} << QStringList{}
            << QStringList{"me: abcd s3x"};
        // "classic" contains "ass", which is enough for the filter.
        QTest::newRow("substring, no word boundaries")
            << words << "" << QStringList{"classic"} << QStringList{} << QStringList{"me: classic"};
        // Spaces go out as typed.
        QTest::newRow("later digits pass")
            << words << "" << QStringList{"hi 2 u 3"} << QStringList{"hi  u 3"} << QStringList{};
        // Every string contains the empty string, so one stray empty entry in the list stops even
        // "hello".
        QTest::newRow("empty list entry holds everything back")
            << QStringList{"foo", "", "bar"} << "" << QStringList{"hello"} << QStringList{}
            << QStringList{"me: hello"};
        // The typed text is lowered but the entries are not, so "SEX" never matches "sex".
        QTest::newRow("entries are matched with their case")
            << QStringList{"SEX"} << "" << QStringList{"sex"} << QStringList{"sex"}
            << QStringList{};
    }

    void sendRules() {
        QFETCH(QStringList, badWords);
        QFETCH(QString, lastMSG);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, heldBack);

        RoomChatRig rig;
        rig.main->badWords = badWords;
        rig.main->lastMSG = lastMSG;
        rig.chat->createChat();
        for (const QString& text : typed) {
            rig.chat->sendMessage(text);
        }

        QCOMPARE(sentTexts(rig.calls), sent);
        for (const auto& call : rig.calls) {
            QCOMPARE(call.name, QString(wire::toServer::onChatMSG));
            QCOMPARE(call.args.size(), 2);
            // The colour travels as a number, which AMF carries as a double, hence the comparison
            // with a double.
            QVERIFY(call.args.at(1).isNumber());
            QCOMPARE(call.args.at(1).toNumber(), double(0x336699));
        }
        // lastMSG holds the text as it went out, after lowering and digit removal, and a held-back
        // message leaves it alone. After "hi 5" it is "hi ", which is why a second "hi 5" passes.
        QCOMPARE(rig.main->lastMSG, sent.isEmpty() ? lastMSG : sent.last());
        // A message that passes waits for the server's relay to be shown.
        QCOMPARE(shownTexts(rig.chat->model()->lines()), heldBack);
        for (const ChatLine& line : rig.chat->model()->lines()) {
            QCOMPARE(line.deviceID, QString(ChatLines::heldBackDeviceID));
            QCOMPARE(line.fromWho, QString("me"));
        }
        // The cache fills only from what the server relays, so neither a sent nor a held-back
        // message may be in it yet.
        QVERIFY(rig.main->MESSAGES_CACHE.isEmpty());
    }

    void inputIsEmptiedOnlyWhenSomethingHappened_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("sent") << "Hello"
                              << "";
        QTest::newRow("held back") << "$ex"
                                   << "";
        // "42" loses all its digits, so nothing is sent or held back and the input keeps its text.
        QTest::newRow("only digits, shown lowered") << "42"
                                                    << "42";
    }

    void inputIsEmptiedOnlyWhenSomethingHappened() {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        RoomChatRig rig;
        rig.main->badWords = {"sex"};
        rig.chat->setInputText(typed);
        rig.chat->sendMessage(typed);
        QCOMPARE(rig.chat->inputText(), left);
    }

    void inputRules_data() {
        QTest::addColumn<bool>("authUser");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");

        // Accounts may type digits, accented letters and $, all of which guests are refused. Each
        // row below puts a single character between two letters, so a refusal can only be due to
        // that character.
        QTest::newRow("account: words, digits, accents, $") << true << "Hi 5, ça va? $ !" << true;
        for (const char* c : {".", ":", "/", "@", "*", "+"}) {
            QTest::addRow("account: %s", c) << true << QString("a%1b").arg(c) << false;
        }
        QTest::newRow("guest: letters and , ! ? space") << false << "Hi you, ok!?" << true;
        for (const char* c : {"5", "$", "é", "-", ".", "'"}) {
            QTest::addRow("guest: %s", c) << false << QString("a%1b").arg(c) << false;
        }
    }

    void inputRules() {
        QFETCH(bool, authUser);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        RoomChatRig rig;
        // Both the accepted characters and the length limit depend on authUser, so it is set
        // before the chat is built.
        rig.main->authUser = authUser;
        rig.chat->createChat();
        int pos = 0;
        // validate may also answer Intermediate; only Acceptable counts as accepted here. It takes
        // the text and the position by reference, so both have to be variables.
        QCOMPARE(rig.chat->inputValidator()->validate(text, pos) == QValidator::Acceptable,
                 accepted);
        QCOMPARE(rig.chat->inputMaxLength(), authUser ? 80 : 40);
    }

    // Every kind of line through the entry point its maker uses.
    void lineLooks_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<QString>("fromWho");
        QTest::addColumn<bool>("cached");

        QTest::newRow("room message")
            << "room" << QStringList{"ann: hi there|b|-|#FF0000"} << "ann" << true;
        QTest::newRow("room message with markup in name and text")
            << "room-markup"
            << QStringList{"<b>eve</b>: <i>x</i> &amp; <font color=blue>|b|-|#FF0000"}
            << "<b>eve</b>" << true;
        QTest::newRow("held back own message")
            << "held" << QStringList{"me: <u>$ex</u>|b|-|#336699"} << "me" << false;
        QTest::newRow("server message")
            << "server" << QStringList{"<b>Welcome</b>|b|i|#FF0000"} << "@DMIN" << true;
        QTest::newRow("ignore confirmation")
            << "ignored" << QStringList{"<i>bob</i> has been ignored|b|i|#666666"} << "@DMIN"
            << false;
        QTest::newRow("ignored me")
            << wire::toClient::ignoredMe << QStringList{"bob ignored me|b|i|#CD6155"} << "@DMIN"
            << false;
        // The space between heading and text is bold but lies outside both font tags, so it forms
        // a run of its own without a colour.
        QTest::newRow("private message")
            << "pm" << QStringList{"ann {PM}:|b|-|#0000FF", " |b|-|", "<hi>|b|-|#FF0000"} << "ann"
            << true;
        QTest::newRow("own private message copy")
            << "pmCopy" << QStringList{"PM to ann:|b|-|#FF0066", " |-|-|", "<hi>|-|-|#009900"}
            << "me" << true;
    }

    void lineLooks() {
        QFETCH(QString, kind);
        QFETCH(QStringList, runs);
        QFETCH(QString, fromWho);
        QFETCH(bool, cached);

        RoomChatRig rig;
        rig.main->badWords = {"sex"};
        rig.chat->createChat();
        if (kind == "room") {
            rig.receive("hi there");
        } else if (kind == "room-markup") {
            rig.receive("<i>x</i> &amp; <font color=blue>", "<b>eve</b>");
        } else if (kind == "held") {
            rig.chat->sendMessage("<u>$EX</u>");
        } else if (kind == "server") {
            rig.chat->serverMSG("<b>Welcome</b>");
        } else if (kind == "ignored") {
            rig.chat->ignoreConfirmed("<i>bob</i>");
        } else if (kind == wire::toClient::ignoredMe) {
            rig.chat->ignoredMe("bob");
        } else if (kind == "pm") {
            // Private lines are made by their own concern, cached by it.
            const ChatLine line = ChatLines::privateMessage("<hi>", "ann", "dev-ann", "pic");
            // Showing a line and caching it are separate calls, and updateChat alone would leave
            // the cache empty.
            rig.chat->updateChat(line);
            rig.chat->cacheMessage(line);
        } else if (kind == "pmCopy") {
            const ChatLine line = ChatLines::ownPrivateCopy("<hi>", "ann", "me", "pic");
            rig.chat->updateChat(line);
            rig.chat->cacheMessage(line);
        }

        // Each entry point must add exactly one line, and the checks below rely on it being the
        // first.
        QCOMPARE(rig.chat->model()->rowCount(), 1);
        const ChatLine line = rig.chat->model()->lines().first();
        QCOMPARE(looks(line.label), runs);
        QCOMPARE(line.fromWho, fromWho);
        QCOMPARE(rig.main->MESSAGES_CACHE.size(), cached ? 1 : 0);
        const QModelIndex row = rig.chat->model()->index(0);
        // The role is true for the user's own lines as well; it is ignoreClicked that asks nothing
        // for those.
        QCOMPARE(row.data(ChatModel::ShowsIgnoreRole).toBool(), fromWho != "@DMIN");
        // What a screen reader reads is what the line shows.
        QCOMPARE(row.data(ChatModel::PlainTextRole).toString(), shownText(line));
        // A line of one look is drawn as its plain text in that look.
        const QVariant plainColor = row.data(ChatModel::PlainColorRole);
        // A line with a single look offers a plain colour, and a line with several looks must not,
        // because one colour could not draw it.
        QCOMPARE(plainColor.isValid(), runs.size() == 1);
        if (plainColor.isValid()) {
            // The "b" is fixed because every line of a single look is bold. Passing all values to
            // one arg call fills the places in a single pass, so a "%2" inside the message would
            // stay as it is.
            const QString plainLook =
                QStringLiteral("%1|b|%2|%3")
                    .arg(row.data(ChatModel::PlainTextRole).toString(),
                         row.data(ChatModel::PlainItalicRole).toBool() ? "i" : "-",
                         plainColor.value<QColor>().name().toUpper());
            QCOMPARE(QStringList{plainLook}, runs);
        }
    }

    // Styled text joins and drops white space; such lines keep their label.
    void plainOnlyWhereTheLabelShowsTheTextAsWritten_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("plain");
        QTest::newRow("words") << "hi there, <you> & me" << true;
        QTest::newRow("a space at the end") << "hi " << true;
        // Rich text would show "hi  there" with one space, so plain drawing would differ from the
        // label.
        QTest::newRow("two spaces") << "hi  there" << false;
        QTest::newRow("a tab") << "hi\tthere" << false;
        QTest::newRow("a new line") << "hi\nthere" << false;
        QTest::newRow("a no-break space") << QString("hi%1there").arg(QChar(0xA0)) << false;
        // The null character is put in with arg because a plain string literal would end at it.
        QTest::newRow("a null character") << QString("hi%1there").arg(QChar(0)) << false;
    }

    void plainOnlyWhereTheLabelShowsTheTextAsWritten() {
        QFETCH(QString, message);
        QFETCH(bool, plain);
        const ChatLine line = ChatLines::roomMessage(message, "ann", 0x112233, "dev-ann", "");
        QCOMPARE(line.plainLook.has_value(), plain);
        // White space at the start is dropped by styled text, so even the rows that are plain
        // above lose their plain look here.
        const ChatLine leading = ChatLines::serverMessage(" " + message);
        QVERIFY(!leading.plainLook);
    }

    // The label text itself, to the character: markup typed by others
    // escaped, the colour in six upper-case digits of its low 24 bits.
    void labels_data() {
        QTest::addColumn<ChatLine>("line");
        QTest::addColumn<QString>("label");
        QTest::newRow("room message")
            << ChatLines::roomMessage("<i>x</i> & \"q\" 100%1", "ann", 0x0A0B0C, "dev", "")
            << R"(<font color="#0A0B0C"><b>ann: &lt;i&gt;x&lt;/i&gt; &amp; &quot;q&quot; 100%1</b></font>)";
        QTest::newRow("room message, colour above 24 bits")
            << ChatLines::roomMessage("hi", "bo", 0xFF00FF00, "dev", "")
            << R"(<font color="#00FF00"><b>bo: hi</b></font>)";
        QTest::newRow("held back") << ChatLines::heldBack("x", "me", 0x336699, "")
                                   << R"(<font color="#336699"><b>me: x</b></font>)";
        QTest::newRow("server message")
            << ChatLines::serverMessage("<b>Welcome</b>")
            << R"(<font color="#FF0000"><b><i>&lt;b&gt;Welcome&lt;/b&gt;</i></b></font>)";
        QTest::newRow("private message")
            << ChatLines::privateMessage("<hi>", "ann", "dev", "")
            << R"(<b><font color="#0000FF">ann {PM}:</font> <font color="#FF0000">&lt;hi&gt;</font></b>)";
    }

    void labels() {
        QFETCH(ChatLine, line);
        QFETCH(QString, label);
        QCOMPARE(line.label, label);
    }

    void roomMessageRecord() {
        RoomChatRig rig;
        rig.chat->createChat();
        rig.chat->onChatMSG("hi", "ann", 255, "dev-ann", "http://pics/ann.png");
        // value(0) gives a default line when nothing was cached, so a failure shows up in the
        // comparisons instead of as an access out of range.
        const ChatLine line = rig.main->MESSAGES_CACHE.value(0);
        // The record keeps the bare message; the "ann: " prefix exists only in the label. The
        // colour 255 comes back as 0x0000FF.
        QCOMPARE(line.message, QString("hi"));
        QCOMPARE(line.deviceID, QString("dev-ann"));
        QCOMPARE(line.picURL, QString("http://pics/ann.png"));
        QCOMPARE(line.fontColor, std::optional<quint32>(0x0000FF));
        QVERIFY(!line.isPM);
    }

    // The background rule is the server calls table's; here only whom the
    // user ignores.
    void ignoredSendersAreDropped_data() {
        QTest::addColumn<QStringList>("ignored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("ignored sender") << QStringList{"x", "dev-ann"} << false;
        QTest::newRow("another sender ignored") << QStringList{"dev-bob"} << true;
        // The list holds device IDs, so a sender's name in it drops nobody.
        QTest::newRow("ignoring names nobody's device") << QStringList{"ann"} << true;
    }

    void ignoredSendersAreDropped() {
        QFETCH(QStringList, ignored);
        QFETCH(bool, kept);
        RoomChatRig rig;
        rig.chat->createChat();
        // Set after createChat, so the list has to be consulted as each message arrives and not
        // copied when the chat is built.
        rig.main->ignoredPPL = ignored;
        rig.receive("hi", "ann", "dev-ann");
        QCOMPARE(rig.chat->model()->rowCount(), kept ? 1 : 0);
        QCOMPARE(rig.main->MESSAGES_CACHE.size(), kept ? 1 : 0);
    }

    // Lines made while another tab is up: cached ones come back with the
    // chat view, the others are gone; the 26th pushes out the first.
    void cacheRebuildsTheView() {
        RoomChatRig rig;
        rig.chat->createChat();
        rig.receive("before");
        rig.chat->leaveChat();
        for (int i = 1; i <= 25; ++i) {
            rig.receive(QString::number(i));
        }
        rig.chat->ignoreConfirmed("bob");
        QCOMPARE(rig.chat->model()->rowCount(), 1);
        QCOMPARE(rig.main->MESSAGES_CACHE.size(), MessagesManager::MAX_MESSAGES);

        // A new home screen (the cache belongs to the run, not to it).
        rig.renew();
        rig.chat->createChat();
        QStringList expected;
        for (int i = 1; i <= 25; ++i) {
            expected.append("ann: " + QString::number(i));
        }
        QCOMPARE(shownTexts(rig.chat->model()->lines()), expected);
    }

    void cacheDropsTheOldest() {
        QList<ChatLine> cache;
        // The manager works on the list it is given, so the caller's own cache changes. Of the 26
        // lines added, 2 to 26 remain.
        MessagesManager manager(cache);
        for (int i = 1; i <= 26; ++i) {
            manager.addMessage(ChatLines::serverMessage(QString::number(i)));
        }
        QCOMPARE(cache.size(), 25);
        QCOMPARE(shownText(cache.first()), QString("2"));
        QCOMPARE(shownText(cache.last()), QString("26"));
    }

    // Clearing the cache leaves the shown rows alone, and clearing the rows does not reset the
    // last sent text. The first "hello" goes out, so the second one is a repeat: the number of
    // calls stays at 1 and a single held-back line appears in the emptied list.
    void emptying() {
        RoomChatRig rig;
        rig.chat->createChat();
        rig.chat->sendMessage("hello");
        rig.receive("hello", "me", "my-device");
        rig.receive("hi");

        rig.chat->clearCache();
        QVERIFY(rig.main->MESSAGES_CACHE.isEmpty());
        QCOMPARE(rig.chat->model()->rowCount(), 2);
        rig.chat->clearShownList();
        QCOMPARE(rig.chat->model()->rowCount(), 0);
        // The last message outlives room changes.
        rig.chat->sendMessage("hello");
        QCOMPARE(rig.calls.size(), 1);
        QCOMPARE(rig.chat->model()->rowCount(), 1);
    }

    // The newest lines only, whatever an hour in a busy room brings; the
    // bound holds after every line, not only after a round number of them.
    void shownListIsBounded() {
        RoomChatRig rig;
        rig.chat->createChat();
        const int total = ChatModel::MAX_SHOWN + 101;
        for (int i = 1; i <= total; ++i) {
            rig.receive(QString::number(i));
            QCOMPARE(rig.chat->model()->rowCount(), std::min(i, ChatModel::MAX_SHOWN));
            QCOMPARE(rig.chat->model()->lines().last().message, QString::number(i));
        }
        QCOMPARE(rig.chat->model()->lines().first().message, QString::number(102));

        ChatModel model;
        ModelTester tester(&model);
        // One below the bound, the bound itself and one above it; the last pass leaves the list
        // full for the batch that follows.
        for (const int size :
             {ChatModel::MAX_SHOWN - 1, ChatModel::MAX_SHOWN, ChatModel::MAX_SHOWN + 1}) {
            model.setLines(QList<ChatLine>(size, ChatLines::serverMessage("x")));
            QCOMPARE(model.rowCount(), std::min(size, ChatModel::MAX_SHOWN));
        }
        // A batch longer than the bound onto a full list keeps its own newest.
        QList<ChatLine> batch;
        for (int i = 1; i <= ChatModel::MAX_SHOWN + 3; ++i) {
            batch.append(ChatLines::serverMessage(QString::number(i)));
        }
        model.append(batch);
        QCOMPARE(model.rowCount(), ChatModel::MAX_SHOWN);
        // Of MAX_SHOWN + 3 lines the first three are cut, along with everything that was shown
        // before.
        QCOMPARE(shownText(model.lines().first()), QString("4"));
        QCOMPARE(shownText(model.lines().last()), QString::number(ChatModel::MAX_SHOWN + 3));
    }

    // After a quiet spell a line goes in at once; the lines that follow
    // wait for the view's pace and go in together, however many came while
    // it drew nothing; without a view each goes in as it comes.
    void linesWaitForTheViewsPace() {
        RoomChatRig rig;
        rig.chat->createChat();
        rig.receive("alone");
        QCOMPARE(rig.chat->model()->rowCount(), 1);
        // Since no frame comes by itself, the test emits reached by hand and so decides when the
        // waiting lines go in.
        NextFrame frames; // in no window, so it draws no frame
        rig.chat->showOnFramesOf(&frames);
        QSignalSpy inserted(rig.chat->model(), &QAbstractItemModel::rowsInserted);
        const int burst = ChatModel::MAX_SHOWN + 50;
        for (int i = 1; i <= burst; ++i) {
            rig.receive(QString::number(i));
        }
        // Only the first line of the burst went in at once, next to "alone"; the other MAX_SHOWN +
        // 49 are waiting.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(rig.chat->model()->rowCount(), 2);
        emit frames.reached();
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(rig.chat->model()->rowCount(), ChatModel::MAX_SHOWN);
        // The waiting lines alone exceed the bound, so the earlier rows and 49 of the waiting
        // lines are dropped. The first one left is number 51.
        QCOMPARE(shownText(rig.chat->model()->lines().first()),
                 QStringLiteral("ann: %1").arg(burst - ChatModel::MAX_SHOWN + 1));
        QCOMPARE(shownText(rig.chat->model()->lines().last()),
                 QStringLiteral("ann: %1").arg(burst));
        emit frames.reached(); // nothing new
        QCOMPARE(inserted.size(), 2);
    }

    // Lines that wait for a frame let the server's input wait with them;
    // what the frame's take brings joins the lines it shows, and asks for
    // no wait of its own.
    void inputWaitsWithTheLines() {
        RoomChatRig rig;
        rig.chat->createChat();
        NextFrame frames;
        rig.chat->showOnFramesOf(&frames);
        QSignalSpy canWait(rig.chat.get(), &RoomChat::inputCanWait);
        rig.receive("first");
        QCOMPARE(rig.chat->model()->rowCount(), 1);
        QCOMPARE(canWait.size(), 0);
        rig.receive("second");
        QCOMPARE(rig.chat->model()->rowCount(), 1);
        QCOMPARE(canWait.size(), 1);
        QCOMPARE(canWait[0][0].toInt(), RoomChat::INPUT_HOLD_MS);

        int wanted = 0;
        // The signal arrives while the frame is being handled, and the handler runs inside that
        // emission. "third" therefore comes in just before the waiting lines are inserted and has
        // to join them in the same insertion. The counter lets it in once, however often the
        // signal comes.
        connect(rig.chat.get(), &RoomChat::inputWanted, this, [&] {
            if (++wanted == 1) {
                rig.receive("third");
            }
        });
        QSignalSpy inserted(rig.chat->model(), &QAbstractItemModel::rowsInserted);
        emit frames.reached();
        QCOMPARE(wanted, 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(shownTexts(rig.chat->model()->lines()),
                 (QStringList{"ann: first", "ann: second", "ann: third"}));
        // "third" came during the frame, so it must not ask the input to wait again.
        QCOMPARE(canWait.size(), 1);
    }

    void ignoreButton_data() {
        QTest::addColumn<QString>("fromWho");
        QTest::addColumn<bool>("asks");
        QTest::newRow("someone else's line") << "ann" << true;
        QTest::newRow("own line") << "me" << false;
        QTest::newRow("notice") << "@DMIN" << false;
    }

    void ignoreButton() {
        QFETCH(QString, fromWho);
        QFETCH(bool, asks);
        RoomChatRig rig;
        rig.chat->createChat();
        QSignalSpy spy(rig.chat.get(), &RoomChat::ignoreRequested);
        if (fromWho == "@DMIN") {
            rig.chat->serverMSG("hello");
        } else {
            rig.receive("hi", fromWho, "dev-" + fromWho);
        }
        // ignoreClicked takes a row number. The user's own line and a notice ask nothing, and a
        // row past the end is passed over without a signal.
        rig.chat->model()->ignoreClicked(0);
        rig.chat->model()->ignoreClicked(7); // no such row
        QCOMPARE(spy.size(), asks ? 1 : 0);
        if (asks) {
            // The signal carries the name, the device ID and the picture address, in that order.
            QCOMPARE(spy.first(), (QVariantList{"ann", "dev-ann", "http://pics/ann.png"}));
        }
    }

    void privateLinePlaysItsSound() {
        RoomChatRig rig;
        rig.profiles.update([](Profile& p) { p.soundsOn = true; });
        rig.chat->createChat();
        // Sounds are already on here, so the silence after a room message shows that only private
        // lines play one.
        rig.receive("hi");
        QVERIFY(rig.sounds.played.isEmpty());
        rig.chat->updateChat(ChatLines::privateMessage("hi", "ann", "dev", "pic"));
        QCOMPARE(rig.sounds.played, QList<QUrl>{QUrl("qrc:/assets/sounds/pm.mp3")});
    }

    void viewScrollsToTheEndAfterBuilding() {
        RoomChatRig rig;
        QSignalSpy scroll(rig.chat.get(), &RoomChat::scrollToEndRequested);
        rig.chat->createChat();
        // The request must come from the event loop and not from inside createChat. wait then runs
        // the loop for up to five seconds, and the final count makes sure that only one request
        // came.
        QCOMPARE(scroll.size(), 0); // the view is not laid out yet
        QVERIFY(scroll.wait(5000));
        QCOMPARE(scroll.size(), 1);
    }
};

// QTextDocument needs fonts and so a GUI application, which the guiless main would not provide.
// The moc output is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRoomChat)
#include "tst_room_chat.moc"
