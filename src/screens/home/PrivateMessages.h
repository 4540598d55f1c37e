#pragma once

#include "AmfValue.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Main;
class RoomChat;

// Private messages: the one floating panel addressed to one user, sending
// from it, and the messages other users send to this one. Lines of both
// directions go into the room chat's list and cache. The home screen owns
// one and routes onPVChatMSG, the ways in and the closers to it;
// PrivateMessagePanel.qml shows the panel.
class PrivateMessages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    // isPMWindowPresent
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY panelChanged)
    Q_PROPERTY(QString recipient READ recipient NOTIFY panelChanged)
    Q_PROPERTY(QString title READ title NOTIFY panelChanged)
    // Where the panel is, in the screen's units: x from the place where it
    // stands centred, y from the top of the screen.
    Q_PROPERTY(QPointF panelPosition READ panelPosition NOTIFY panelPositionChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(int inputMaxLength READ inputMaxLength CONSTANT)

public:
    using RemoteCall = std::function<void(const QString& name, const QList<rtmp::AmfValue>& args)>;

    // What one of the ways in came to: the pop-up it came from stays open
    // only for LoginFirst.
    enum class Opening { LoginFirst, OwnName, Opened };

    static constexpr int PANEL_TOP = 500;
    static constexpr int MAX_LENGTH = 80;

    // chat receives the lines; it must outlive this object.
    PrivateMessages(Main* main, RemoteCall remoteCall, RoomChat* chat, QObject* parent = nullptr);

    // The PM button of the user pop-up and Send PM of the author pop-up: a
    // guest is told to log in first, the own name opens nothing.
    Opening openPanelFor(const QString& name);
    // Opens the panel for pmWho, in place of any panel shown.
    void createPMPanel(const QString& pmWho);
    // The panel's close button, and every closer of the home screen.
    Q_INVOKABLE void removePanel();
    // The panel follows the finger by the distance it moved.
    Q_INVOKABLE void dragBy(qreal dx, qreal dy);
    // The panel's send button, with the text as typed.
    Q_INVOKABLE void sendPM(const QString& text);

    // Server call onPVChatMSG; the background rule is applied before it
    // gets here (ServerCalls).
    void onPVChatMSG(const QString& message, const QString& name, const QString& deviceID,
                     const QString& picURL);

    bool panelShown() const { return m_panelShown; }
    QString recipient() const { return m_recipient; }
    QString title() const;
    QPointF panelPosition() const { return m_position; }
    QString inputText() const { return m_inputText; }
    int inputMaxLength() const { return MAX_LENGTH; }
    void setInputText(const QString& text);

signals:
    void panelChanged();
    void panelPositionChanged();
    void inputTextChanged();
    // A panel was opened: the conversation's lines must be in view.
    void chatTabWanted();

private:
    Main* m_main;
    RemoteCall m_remoteCall;
    RoomChat* m_chat;
    bool m_panelShown = false;
    QString m_recipient;
    QPointF m_position{0, PANEL_TOP};
    QString m_inputText;
};
