/*
 * Tests the chat list's row by putting it alone in a small white window and comparing it with a
 * reference row built from a QML Text and Image, or with a newly made row. A chat line passes
 * through a temporary model to become a map of roles, which RowWindow hands to the QML as initial
 * properties; the tests then grab pictures, query accessibility or call into the row. One table of
 * sample lines feeds both the drawing and the reading tests, so a line added there is checked for
 * both.
 */
#include "ChatLineText.h"
#include "ChatLines.h"
#include "ChatModel.h"
#include "QmlWindow.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdlib>

namespace {
// The row as a Text and an Image drew it before the row laid out its own
// line: the look the row keeps.
const char* const textRow = R"(
component TextRow: Item {
    id: row
    required property string label
    required property string plainText
    required property bool showsIgnore
    required property var plainColor
    required property bool plainItalic
    required property string fromWho
    property real textSize
    implicitHeight: Math.max(line.implicitHeight, showsIgnore ? cross.height : 0)
    Image {
        id: cross
        anchors.left: parent.left
        visible: row.showsIgnore
        width: 25; height: 25; opacity: 0.6
        source: EmbeddedAssets.redxTexture
        sourceSize.width: 25; sourceSize.height: 25
    }
    Text {
        id: line
        anchors.left: parent.left
        anchors.leftMargin: row.showsIgnore ? Style.chatLineIndent : 0
        width: Math.min(Style.chatLineWidth, row.width - anchors.leftMargin)
        readonly property bool plain: row.plainColor !== undefined
        text: plain ? row.plainText : row.label
        textFormat: plain ? Text.PlainText : Text.StyledText
        wrapMode: Text.Wrap
        font.pixelSize: row.textSize
        font.bold: plain
        font.italic: row.plainItalic
        color: plain ? row.plainColor : Style.chatText
    }
})";

// Chooses the component RowWindow creates; the source of TextRow is put into the window's QML only
// for Text.
enum class Row { Ours, Text };

// One row, ours or the Text row above, alone on white, given the roles the
// chat list gives it, in a window `width` wide.
struct RowWindow : QmlWindow {
    // The tests check this before use and report the window's error text if it is null.
    QQuickItem* row = nullptr;

    // The first arg call fills %1 with the width; the second fills %2 and %3 together with the
    // component's name and, for the reference, its inline declaration. Both kinds get the same
    // bindings, so a difference in the picture comes from the row itself. The 18 for textSize is
    // only a starting value that a test may overwrite.
    RowWindow(Row kind, const QVariantMap& roles, int width, bool mirrored)
        : QmlWindow(
              QStringLiteral("Window { id: w; width: %1; height: 160; visible: true\n"
                             "  %3\n"
                             "  color: \"white\"\n"
                             "  required property var roles\n"
                             "  required property bool mirrored\n"
                             "  LayoutMirroring.enabled: mirrored\n"
                             "  LayoutMirroring.childrenInherit: true\n"
                             "  %2 { objectName: \"row\"; width: w.width; textSize: 18\n"
                             "    label: w.roles.label; plainText: w.roles.plainText\n"
                             "    showsIgnore: w.roles.showsIgnore\n"
                             "    plainColor: w.roles.plainColor\n"
                             "    plainItalic: w.roles.plainItalic\n"
                             "    fromWho: w.roles.fromWho } }")
                  .arg(width)
                  .arg(kind == Row::Ours ? "ChatRow" : "TextRow", kind == Row::Ours ? "" : textRow),
              {{"roles", roles}, {"mirrored", mirrored}}) {
        row = named("row");
    }
};

// The roles of `line` as the chat list's model gives them.
QVariantMap rolesOf(const ChatLine& line) {
    // Going through a real ChatModel keeps the test from having its own idea of how a line maps to
    // roles. The model is fresh, so the line is its row 0, and the map's keys are the role names
    // that RowWindow's bindings read.
    ChatModel model;
    model.append(line);
    QVariantMap roles;
    const QHash<int, QByteArray> names = model.roleNames();
    for (auto name = names.cbegin(); name != names.cend(); ++name) {
        // A role without a value stays in the map as an invalid QVariant, which QML sees as
        // undefined; TextRow's test of plainColor relies on that to choose between label and plain
        // text.
        roles.insert(QString::fromLatin1(name.value()), model.index(0).data(name.key()));
    }
    return roles;
}

// Whether two grabs show the same: Mesa's OpenGL draws the odd edge pixel
// of a glyph up to two levels apart from one window to the next (two runs
// of the same build differ so too).
bool looksAlike(const QImage& a, const QImage& b) {
    // The loops below take their bounds from the first image and index both, so the sizes must
    // agree first.
    if (a.size() != b.size()) {
        return false;
    }
    // The scan lines are read as QRgb, which needs 32-bit pixels in this layout whatever format
    // the grab came in.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    // The limit holds for each channel separately: 200 against 202 passes, 200 against 203 makes
    // the whole comparison false.
    const auto near = [](int u, int v) { return std::abs(u - v) <= 2; };
    for (int y = 0; y < first.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            if (!near(qRed(p[x]), qRed(q[x])) || !near(qGreen(p[x]), qGreen(q[x])) ||
                !near(qBlue(p[x]), qBlue(q[x])) || !near(qAlpha(p[x]), qAlpha(q[x]))) {
                return false;
            }
        }
    }
    return true;
}

// Defaults let a case state only what it is about, usually the message; the Arabic cases pass a
// name too, so that name and message run in the same direction.
ChatLine byAuthor(const QString& message, const QString& name = QStringLiteral("ann"),
                  quint32 color = 0x3366CC) {
    return ChatLines::roomMessage(message, name, color, "device", "none");
}
} // namespace

// Lets QTest keep a ChatLine in a data column and QFETCH it. It specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ChatLine)

class TestChatRowUi : public QObject {
    Q_OBJECT

    static void lines() {
        // Not a slot, so QTest does not run it as a test; the _data slots call it. Column names
        // and types must match the QFETCH lines of both tests that use the table.
        QTest::addColumn<ChatLine>("line");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("mirrored");
        const QString longText =
            QStringLiteral("a message long enough to wrap onto a second line and then a third one");
        QTest::newRow("author's line") << byAuthor("hello there") << 540 << false;
        QTest::newRow("wraps at the line width") << byAuthor(longText) << 540 << false;
        QTest::newRow("wraps in a narrow row") << byAuthor(longText) << 200 << false;
        // Sixty letters without a space offer no word boundary, so the line has to be broken
        // inside the word.
        QTest::newRow("a long word wraps anywhere") << byAuthor(QString(60, 'w')) << 540 << false;
        // TextRow draws a label as StyledText, where bare tags would be taken as formatting; the
        // row has to show the typed characters instead.
        QTest::newRow("typed markup shows as typed")
            << byAuthor("<b>bold</b> &amp; <i>x") << 540 << false;
        QTest::newRow("server notice")
            << ChatLines::serverMessage("Welcome to the room") << 540 << false;
        QTest::newRow("grey notice") << ChatLines::ignoreConfirmation("ann") << 540 << false;
        QTest::newRow("private message")
            << ChatLines::privateMessage("see you <there>", "carl", "device", "none") << 540
            << false;
        QTest::newRow("own private copy")
            << ChatLines::ownPrivateCopy("on my way", "carl", "me", "none") << 540 << false;
        // The picture has to match the label with its white space folded, while the reading test
        // compares the name with the line's text as it stands.
        QTest::newRow("white space the label folds")
            << byAuthor("two  spaces and\ta tab") << 540 << false;
        QTest::newRow("mirrored") << byAuthor("hello there") << 540 << true;
        QTest::newRow("mirrored notice") << ChatLines::serverMessage("Welcome") << 540 << true;
        QTest::newRow("Arabic") << byAuthor(QStringLiteral("مرحبا بكم في الغرفة"),
                                            QStringLiteral("سارة"))
                                << 540 << false;
        QTest::newRow("Arabic, mirrored, wrapping")
            << byAuthor(QStringLiteral("مرحبا بكم في الغرفة، كيف حالكم اليوم؟ أتمنى أن تكونوا "
                                       "جميعا بخير وأن يكون يومكم سعيدا"),
                        QStringLiteral("سارة"))
            << 540 << true;
        QTest::newRow("Arabic private message, mirrored")
            << ChatLines::privateMessage(QStringLiteral("أهلا"), QStringLiteral("سارة"), "device",
                                         "none")
            << 540 << true;
    }

private slots:
    // Drawn pixel for pixel as the Text drew it, and as tall.
    void drawsAsTheTextDid_data() { lines(); }
    void drawsAsTheTextDid() {
        QFETCH(ChatLine, line);
        QFETCH(int, width);
        QFETCH(bool, mirrored);
        const QVariantMap roles = rolesOf(line);
        // Setting the size after creation also makes the row lay itself out again at 24, having
        // started at 18.
        for (const qreal textSize : {18.0, 24.0}) {
            RowWindow ours(Row::Ours, roles, width, mirrored);
            RowWindow before(Row::Text, roles, width, mirrored);
            QVERIFY2(ours.row, qPrintable(ours.error));
            QVERIFY2(before.row, qPrintable(before.error));
            ours.row->setProperty("textSize", textSize);
            before.row->setProperty("textSize", textSize);
            QVERIFY(QTest::qWaitForWindowExposed(ours.window));
            QVERIFY(QTest::qWaitForWindowExposed(before.window));
            // Neither row is given a height, so this compares the implicit ones. In TextRow that
            // is the taller of the text and, where the cross shows, its 25 pixels.
            QCOMPARE(ours.row->height(), before.row->height());
            const QImage drawn = ours.window->grabWindow();
            const QImage expected = before.window->grabWindow();
            if (!looksAlike(drawn, expected)) {
                // Both pictures are kept for comparing by eye, under names such as
                // chat-row-mirrored-18-ours.png. QFAIL leaves the test, so a failure at 18 means
                // 24 is not tried for that line.
                const QString stem = QDir::temp().filePath(
                    QStringLiteral("chat-row-%1-%2").arg(QTest::currentDataTag()).arg(textSize));
                drawn.save(stem + "-ours.png");
                expected.save(stem + "-text.png");
                QFAIL(qPrintable("drawn unlike the Text: " + stem + "-*.png"));
            }
        }
    }

    // Read as its plain text, the cross as a button that ignores the
    // author; a notice has no cross, and nothing else of the row is read.
    void readsAsItsPlainText_data() { lines(); }
    void readsAsItsPlainText() {
        QFETCH(ChatLine, line);
        QFETCH(int, width);
        QFETCH(bool, mirrored);
        RowWindow ui(Row::Ours, rolesOf(line), width, mirrored);
        QVERIFY2(ui.row, qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(ui.row);
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::StaticText);
        QCOMPARE(row->text(QAccessible::Name), line.text);
        // The expectation comes from the line's sender and not from the showsIgnore role, so a
        // role that disagreed with the sender would fail here.
        const bool author = line.fromWho != QLatin1String(ChatLines::adminName);
        QCOMPARE(row->childCount(), author ? 1 : 0);
        if (author) {
            QAccessibleInterface* cross = row->child(0);
            QCOMPARE(cross->role(), QAccessible::Button);
            QCOMPARE(cross->text(QAccessible::Name), "Ignore " + line.fromWho);
            // Assistive tools press a button through this interface; only its presence is checked,
            // the action is not run.
            QVERIFY(cross->actionInterface());
        }
    }

    // The cross takes the taps on its 25 pixels at the row's start, the
    // right end when mirrored, and only on authors' lines.
    void crossHitArea_data() {
        QTest::addColumn<ChatLine>("line");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("onCross");
        const ChatLine author = byAuthor("hello");
        const ChatLine notice = ChatLines::serverMessage("hello");
        // The row is 540 wide, so the cross spans x from 0 to 25, or from 515 to 540 when
        // mirrored. That puts 24.5 just inside, 30 outside, and 528 inside only in the mirrored
        // row.
        QTest::newRow("on the cross") << author << false << QPointF(12, 12) << true;
        QTest::newRow("its far corner") << author << false << QPointF(24.5, 24.5) << true;
        QTest::newRow("on the text") << author << false << QPointF(30, 12) << false;
        QTest::newRow("mirrored, at the right") << author << true << QPointF(528, 12) << true;
        QTest::newRow("mirrored, at the left") << author << true << QPointF(12, 12) << false;
        QTest::newRow("a notice has none") << notice << false << QPointF(12, 12) << false;
    }

    void crossHitArea() {
        QFETCH(ChatLine, line);
        QFETCH(bool, mirrored);
        QFETCH(QPointF, at);
        QFETCH(bool, onCross);
        RowWindow ui(Row::Ours, rolesOf(line), 540, mirrored);
        QVERIFY2(ui.row, qPrintable(ui.error));
        bool contains = false;
        // The row's own hit test is called by name, without a tap. invokeMethod returns false if
        // no crossContains takes two doubles, so a changed signature fails here and is not
        // mistaken for a miss.
        QVERIFY(QMetaObject::invokeMethod(ui.row, "crossContains", Q_RETURN_ARG(bool, contains),
                                          Q_ARG(double, at.x()), Q_ARG(double, at.y())));
        QCOMPARE(contains, onCross);
    }

    // A reused row shows the next line as a new row would: from a label to
    // a plain line and back, and from an author's line to a notice.
    void reusedRowShowsTheNextLine() {
        // The order matters, as each line is shown over what the one before left behind. The last
        // one wraps, so the row must also grow again after the short notice.
        const QList<ChatLine> lines{byAuthor("first line"),
                                    ChatLines::privateMessage("a secret", "carl", "d", "none"),
                                    ChatLines::serverMessage("a notice"),
                                    byAuthor("a last line that is long enough to wrap in two")};
        RowWindow reused(Row::Ours, rolesOf(lines.first()), 540, false);
        QVERIFY2(reused.row, qPrintable(reused.error));
        QVERIFY(QTest::qWaitForWindowExposed(reused.window));
        for (const ChatLine& line : lines) {
            const QVariantMap roles = rolesOf(line);
            // Roles are set one at a time in the map's key order, so the row passes through
            // mixtures of old and new values, such as a new label with the old showsIgnore. Only
            // the final state is compared.
            for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
                reused.row->setProperty(qPrintable(role.key()), role.value());
            }
            RowWindow fresh(Row::Ours, roles, 540, false);
            QVERIFY(QTest::qWaitForWindowExposed(fresh.window));
            QCOMPARE(reused.row->height(), fresh.row->height());
            QVERIFY(looksAlike(reused.window->grabWindow(), fresh.window->grabWindow()));
        }
    }
};

QTEST_MAIN(TestChatRowUi)
#include "tst_chat_row_ui.moc"
