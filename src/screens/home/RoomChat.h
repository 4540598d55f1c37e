#pragma once

#include "AmfValue.h"
#include "ChatLine.h"
#include "ChatModel.h"
#include "MessagesManager.h"
#include "NextFrame.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Main;

// The room's text chat: the input and its checks, the lines that arrive
// from the server, the shown list and the message cache. The home screen
// owns one, routes the server calls to it and says when the chat tab is
// built or left and when the room changes; RoomChatView.qml shows it.
class RoomChat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen owns its RoomChat")
    Q_PROPERTY(ChatModel* model READ model CONSTANT)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(QValidator* inputValidator READ inputValidator NOTIFY inputRulesChanged)
    Q_PROPERTY(int inputMaxLength READ inputMaxLength NOTIFY inputRulesChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY inputRulesChanged)
    Q_PROPERTY(double textSize READ textSize NOTIFY inputRulesChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY inputRulesChanged)
    Q_PROPERTY(bool chatArea READ chatArea NOTIFY chatAreaChanged)
    Q_PROPERTY(bool playerOpen READ playerOpen WRITE setPlayerOpen NOTIFY playerOpenChanged)

public:
    // A remote call on the chat connection; nobody waits for an answer.
    using RemoteCall = std::function<void(const QString& name, const QList<rtmp::AmfValue>& args)>;

    static constexpr int ACCOUNT_MAX_LENGTH = 80;
    static constexpr int GUEST_MAX_LENGTH = 40;
    static constexpr int SCROLL_DELAY_MS = 600;
    // A line shown this long after the one before glides into view; sooner,
    // while the glide to the one before would still run, it is jumped to,
    // so that a burst's newest line is on screen in the frame that adds it.
    static constexpr int GLIDE_MS = 500;
    // How long the server's input may wait for the view's next frame,
    // should that frame not come.
    static constexpr int INPUT_HOLD_MS = 50;

    RoomChat(Main* main, RemoteCall remoteCall, QObject* parent = nullptr);

    // Builds the list from the cache and marks the chat as shown; the view
    // is told to scroll to the end SCROLL_DELAY_MS later, once laid out.
    void createChat();
    // Another tab is shown: lines are still cached, but no longer listed.
    void leaveChat();

    // The send button, with the text of the input field.
    Q_INVOKABLE void sendMessage(const QString& text);

    // Server calls. Their arguments and the background rule are checked
    // before they get here (ServerCalls).
    void onChatMSG(const QString& message, const QString& name, quint32 colour,
                   const QString& deviceID, const QString& picURL);
    void serverMSG(const QString& text);
    void receiveAdminMessage(const QString& text);
    void ignoredMe(const QString& name);

    // The notice after the user ignored `name`; shown only, never cached.
    void ignoreConfirmed(const QString& name);

    // Shows one line when the chat tab is up (see showOnFramesOf); lines
    // meant to survive a tab change are cached by their maker.
    void updateChat(const ChatLine& line);
    // The view paces the list to the display's refresh: a line after a
    // quiet spell is added at once, the lines of a burst together just
    // before each frame, so the newest is drawn in it. Without a view each
    // line is added as it comes.
    Q_INVOKABLE void showOnFramesOf(NextFrame* frames);
    void cacheMessage(const ChatLine& line) { m_cache.addMessage(line); }

    // Room changes the user makes or the server orders, and a dropped
    // connection, empty the cache; a deleted room and a call also empty
    // the shown list.
    void clearCache() { m_cache.clear(); }
    void clearShownList();

    ChatModel* model() { return &m_model; }
    QString inputText() const { return m_inputText; }
    void setInputText(const QString& text);
    QValidator* inputValidator() { return &m_validator; }
    int inputMaxLength() const;
    QColor textColor() const;
    double textSize() const;
    QString prompt() const;
    bool chatArea() const { return m_chatArea; }
    bool playerOpen() const { return m_playerOpen; }
    void setPlayerOpen(bool open);

signals:
    void inputTextChanged();
    void inputRulesChanged();
    void chatAreaChanged();
    void playerOpenChanged();
    // The view scrolls to the newest line, over GLIDE_MS or at once.
    void scrollToEndRequested(bool glide);
    // Lines wait for the view's next frame, so the server's input may wait
    // with them (for at most INPUT_HOLD_MS): a burst read message by
    // message would wake the thread for each. inputWanted() asks for it
    // all just before the lines are shown; what it brings joins them.
    void inputCanWait(int maxMs);
    void inputWanted();
    // An author's ignore button, on someone else's line.
    void ignoreRequested(const QString& fromWho, const QString& deviceID, const QString& picURL);

private:
    void ignoreClicked(const ChatLine& line);
    void holdBack(const QString& text);
    void showPending();
    void updateInputRules();

    Main* m_main;
    RemoteCall m_remoteCall;
    MessagesManager m_cache;
    ChatModel m_model;
    QRegularExpressionValidator m_validator;
    QTimer m_scrollTimer;
    QPointer<NextFrame> m_frames;
    QElapsedTimer m_sinceShown;
    QList<ChatLine> m_pending; // arrived since the last frame
    QString m_inputText;
    bool m_chatArea = false;
    bool m_playerOpen = false;
    bool m_showing = false; // taking the input that joins the lines shown now
};
