#include "RoomChatWindow.h"
#include "SceneItems.h"
#include "support/RoomChatRig.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

namespace {
// The chat view bound to the rig's RoomChat, and what the tests look for
// and do in it.
struct ChatWindow : RoomChatWindow {
    QQuickItem* view = nullptr;

    explicit ChatWindow(RoomChat* chat)
        : RoomChatWindow(chat) {
        if (window) {
            view = window->contentItem()->childItems().value(0);
        }
    }

    template <typename T = QQuickItem> T* named(const QString& name) const {
        return view->findChild<T*>(name);
    }

    // Visible items of that name in the scene, in the order of the tree;
    // list rows are items of the list, not QObject children of the view.
    QList<QQuickItem*> shown(const QString& name) const {
        QList<QQuickItem*> found;
        collect(view, name, found);
        return found;
    }

    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
        if (!item->isVisible()) {
            return;
        }
        if (item->objectName() == name) {
            found.append(item);
        }
        for (QQuickItem* child : item->childItems()) {
            collect(child, name, found);
        }
    }

    void type(const QString& keys) const {
        for (const QChar c : keys) {
            QTest::keyClick(window, c.toLatin1());
        }
    }

    void tap(QQuickItem* item) const { clickCentre(window, item); }
};
} // namespace

class TestRoomChatUi : public QObject {
    Q_OBJECT

private slots:
    // The field itself refuses what the user may not type.
    void typingRules_data() {
        QTest::addColumn<bool>("authUser");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("guest: digits and $ refused") << false << "hi5 $you!"
                                                     << "hi you!";
        QTest::newRow("account: address characters refused") << true << "a.b:c/d@e*f+g 5$"
                                                             << "abcdefg 5$";
        QTest::newRow("guest: 40 at most") << false << QString(45, 'a') << QString(40, 'a');
        QTest::newRow("account: 80 at most") << true << QString(85, 'a') << QString(80, 'a');
    }

    void typingRules() {
        QFETCH(bool, authUser);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        RoomChatRig rig;
        rig.main->authUser = authUser;
        rig.chat->createChat();
        ChatWindow ui(rig.chat.get());
        QVERIFY2(ui.window, qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        auto* input = ui.named("chatInput");
        QVERIFY(input);
        QTRY_VERIFY(input->hasActiveFocus());
        ui.type(keys);
        QCOMPARE(input->property("text").toString(), shown);
        QCOMPARE(rig.chat->inputText(), shown);
    }

    // Send button, relay, and the row's ignore cross.
    void sendAndIgnoreThroughTheView() {
        RoomChatRig rig;
        rig.chat->createChat();
        ChatWindow ui(rig.chat.get());
        QVERIFY2(ui.window, qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QTRY_VERIFY(ui.named("chatInput")->hasActiveFocus());

        ui.type("Hello");
        ui.tap(ui.named("sendButton"));
        QCOMPARE(rig.calls.size(), 1);
        QCOMPARE(rig.calls.first().args.value(0).toString(), QString("hello"));
        QCOMPARE(ui.named("chatInput")->property("text").toString(), QString());
        // The tap left the keyboard in the field.
        QVERIFY(ui.named("chatInput")->hasActiveFocus());

        rig.chat->serverMSG("welcome");
        rig.receive("hi", "<b>ann</b>");
        QTRY_COMPARE(ui.shown("chatLine").size(), 2);
        QSignalSpy ignore(rig.chat.get(), &RoomChat::ignoreRequested);
        const QList<QQuickItem*> crosses = ui.shown("ignoreButton");
        QCOMPARE(crosses.size(), 1); // the server's line has none
        ui.tap(crosses.first());
        QCOMPARE(ignore.size(), 1);
        QCOMPARE(ignore.first().value(0).toString(), QString("<b>ann</b>"));
        // The cross is a button to assistive technology as well.
        QAccessibleInterface* cross = QAccessible::queryAccessibleInterface(crosses.first());
        QVERIFY(cross);
        QCOMPARE(cross->role(), QAccessible::Button);
        QCOMPARE(cross->text(QAccessible::Name), QString("Ignore <b>ann</b>"));
        QVERIFY(cross->actionInterface());
        cross->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(ignore.size(), 2);
        // And from the keyboard, with the focus ring on it.
        crosses.first()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(ui.window, Qt::Key_Space);
        QCOMPARE(ignore.size(), 3);
        const QList<QQuickItem*> rings = crosses.first()->childItems();
        QCOMPARE(rings.size(), 1);
        QVERIFY(rings.first()->isVisible());
        // Lines are read as shown, without their marks.
        QAccessibleInterface* line =
            QAccessible::queryAccessibleInterface(ui.shown("chatLine").last());
        QVERIFY(line);
        QCOMPARE(line->role(), QAccessible::StaticText);
        QCOMPARE(line->text(QAccessible::Name), QString("<b>ann</b>: hi"));
        // Authors' lines start beside their cross, notices at the edge.
        QCOMPARE(ui.shown("chatLine").last()->property("textRect").toRectF().x(), 20.0);
        QCOMPARE(ui.shown("chatLine").first()->property("textRect").toRectF().x(), 0.0);
    }

    // The first line after a quiet spell goes in at once and glides into
    // view; the lines of the burst that follows go in together, paced to
    // the display's refresh, and are jumped to, so that the newest is whole
    // on screen in the frame that adds it. Lines still waiting go with the
    // tab.
    void burstIsPacedToTheRefresh() {
        RoomChatRig rig;
        rig.chat->createChat();
        ChatWindow ui(rig.chat.get());
        QVERIFY2(ui.window, qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QSignalSpy scrolls(rig.chat.get(), &RoomChat::scrollToEndRequested);
        QVERIFY(scrolls.wait());                              // the one after building the view
        QTest::qWait(2 * FramePacer::REFRESH_NS / 1'000'000); // a quiet spell
        scrolls.clear();
        const ChatModel* model = rig.chat->model();
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy frames(ui.window, &QQuickWindow::frameSwapped);

        for (int i = 1; i <= 40; ++i) {
            rig.receive(QString::number(i));
        }
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(scrolls.size(), 1);
        QCOMPARE(scrolls.last().at(0).toBool(), true);
        QTRY_COMPARE(model->rowCount(), 40);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(scrolls.size(), 2);
        QCOMPARE(scrolls.last().at(0).toBool(), false);

        for (int i = 41; i <= 43; ++i) {
            rig.receive(QString::number(i));
        }
        QTRY_COMPARE(model->rowCount(), 43);
        frames.clear();
        QVERIFY(frames.wait());
        auto* list = ui.named("chatList");
        QQuickItem* newest = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, newest),
                                  Q_ARG(int, 42));
        QVERIFY(newest);
        const QRectF shown = newest->mapRectToItem(list, newest->boundingRect());
        QVERIFY2(shown.top() >= 0 && shown.bottom() <= list->height(),
                 qPrintable(QStringLiteral("row at %1..%2 of %3")
                                .arg(shown.top())
                                .arg(shown.bottom())
                                .arg(list->height())));

        rig.receive("44");
        rig.receive("45");
        rig.chat->leaveChat();
        QTest::qWait(2 * FramePacer::REFRESH_NS / 1'000'000);
        QVERIFY(model->rowCount() < 45);
    }

    // Once a burst that trims the oldest rows has been shown and its glide
    // has ended, the view draws nothing more until the next line.
    void quietAfterATrimmingBurst() {
        // The input's blinking cursor draws frames of its own.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        RoomChatRig rig;
        rig.chat->createChat();
        ChatWindow ui(rig.chat.get());
        QVERIFY2(ui.window, qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        for (int i = 0; i < ChatModel::MAX_SHOWN + 100; ++i) {
            rig.receive(QString::number(i));
            if (i % 20 == 0) {
                QTest::qWait(16); // about a frame apart
            }
        }
        const QString newest = QString::number(ChatModel::MAX_SHOWN + 99);
        QTRY_VERIFY(rig.chat->model()->lines().last().label.contains(newest));
        QTest::qWait(RoomChat::GLIDE_MS + 200);
        QSignalSpy frames(ui.window, &QQuickWindow::frameSwapped);
        QTest::qWait(300);
        QCOMPARE(frames.size(), 0);
    }
};

QTEST_MAIN(TestRoomChatUi)
#include "tst_room_chat_ui.moc"
