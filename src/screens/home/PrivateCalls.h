#pragma once

#include "UserRow.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ChatConnection;
class Main;

// Private calls: the user pop-up they start from, placing a call and its
// cool-down, the incoming call dialog, both sides' move into a private room
// and the way back to the lobby. Steps that belong to other concerns (the
// chat list, the broadcast, the player, private messages, the tab bar) are
// asked for with signals, in the order they must run; the frame routes them.
class PrivateCalls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(bool popupShown READ popupShown NOTIFY popupChanged)
    Q_PROPERTY(QString popupName READ popupName NOTIFY popupChanged)
    // An asset path, or empty when the record's country code is no flag.
    Q_PROPERTY(QString popupFlag READ popupFlag NOTIFY popupChanged)
    // An http(s) address, or the guest picture's.
    Q_PROPERTY(QUrl popupPicture READ popupPicture NOTIFY popupChanged)
    Q_PROPERTY(bool popupLikesShown READ popupLikesShown NOTIFY popupChanged)
    Q_PROPERTY(double popupLikes READ popupLikes NOTIFY popupChanged)
    Q_PROPERTY(bool callerShown READ callerShown NOTIFY callerChanged)
    Q_PROPERTY(QString callerTitle READ callerTitle NOTIFY callerChanged)
    Q_PROPERTY(QUrl callerPicture READ callerPicture NOTIFY callerChanged)
    Q_PROPERTY(bool exitShown READ exitShown NOTIFY exitShownChanged)

public:
    static constexpr int callTimeOutMs = 7000;
    static constexpr int moveDelayMs = 1000;
    static constexpr int likesShownAbove = 5;
    static constexpr int privateRoomIdLength = 20;

    // connection must outlive this object.
    PrivateCalls(Main* main, ChatConnection* connection, QObject* parent = nullptr);

    // "P2P_" and 20 characters drawn from the system's random source.
    static QString generateRandomString();

    // The user pop-up, for a tap on another user's row.
    void openPrivatePopup(const UserRow& user);
    // Its buttons.
    Q_INVOKABLE void callButton();
    Q_INVOKABLE void pmButton();
    Q_INVOKABLE void closePopup();
    // The private message panel that the PM button asked for opened.
    void privateMessageOpened();

    void callUser(const UserRow& user);
    bool callTimeOut() const { return m_callTimeOut; }
    // Callee names invited on the current chat connection and not answered.
    const QStringList& invitationsOut() const { return m_invitations; }

    // Server calls.
    void rec2PV(const QString& fromWho, const QString& senderIP, const QString& callerPicture);
    void callAccepted(const QString& pvRoomID);
    void rejectedCall(const QString& rejectedBy);
    void serverMsg9(const QString& whoLeft);

    // The incoming call dialog's buttons.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();

    // The exit-private-room dialog and its buttons.
    void endPrivateAlert();
    Q_INVOKABLE void cancelExit();
    Q_INVOKABLE void exitPrivateRoom();

    bool popupShown() const { return m_popupShown; }
    QString popupName() const { return m_popupUser.label; }
    QString popupFlag() const;
    QUrl popupPicture() const;
    bool popupLikesShown() const;
    double popupLikes() const { return double(m_popupUser.likes); }
    bool callerShown() const { return m_callerShown; }
    QString callerTitle() const { return QStringLiteral("Call from ") + m_callerName; }
    QUrl callerPicture() const { return m_callerPicture; }
    bool exitShown() const { return m_exitShown; }

signals:
    void popupChanged();
    void callerChanged();
    void exitShownChanged();

    // The PM button, for the private messages concern, which tells a guest
    // to log in first.
    void privateMessageRequested(const QString& name);
    // Advertising hooks: the banner comes with the pop-up and goes with it
    // or with a call; closing the pop-up is a moment of the camera views
    // count.
    void bannerWanted(bool shown);
    void cameraViewsCheckWanted();

    // Steps of moving between rooms that other concerns carry out.
    void chatTabWanted();
    void screenTitleWanted(const QString& title);
    void shownChatMustEmpty();
    void privateMessagesMustClose();
    void broadcastMustStop();
    void playerMustClose();

private:
    void showCallerID(const QString& fromWho, const QString& callerPicture);
    void closeCaller();
    // False when the exit-private-room dialog was not shown.
    bool closeExitDialog();
    void setPopupShown(bool shown);
    void moveIntoPrivateRoom(const QString& pvRoomID);
    void connectToPV(const QString& pvRoomID);
    // The steps every move out of the current room shares, then the move.
    void leaveRoomFor(const QString& address);
    void callTimeOutDone() { m_callTimeOut = false; }
    QString text(const char* key) const;
    QString ownName() const;
    void play(const char* sound) const;

    Main* m_main;
    ChatConnection* m_connection;
    UserRow m_popupUser;
    bool m_popupShown = false;
    bool m_callTimeOut = false;
    QTimer m_callsTimer;
    QStringList m_invitations;
    QString m_callerName;
    QUrl m_callerPicture;
    bool m_callerShown = false;
    QTimer m_moveTimer;
    QString m_acceptedRoomID;
    bool m_exitShown = false;
};
