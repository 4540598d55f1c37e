#pragma once

#include "AmfValue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Main;

// Reports, ignoring and likes: the report confirmation the player's report
// button opens and the counting of reports against this user; the author
// pop-up of a chat line with its ignore and Send PM; liking a broadcaster
// and counting the likes this user gets. The home screen owns one and
// routes flagMe, likeMe, the chat lines' ignore buttons and the player's
// buttons to it; ReportConfirm.qml and AuthorPopup.qml show its pop-ups.
class Moderation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(bool reportShown READ reportShown NOTIFY reportChanged)
    Q_PROPERTY(QString reportTitle READ reportTitle NOTIFY reportChanged)
    Q_PROPERTY(bool authorShown READ authorShown NOTIFY authorChanged)
    Q_PROPERTY(QString authorName READ authorName NOTIFY authorChanged)
    Q_PROPERTY(QUrl authorPicture READ authorPicture NOTIFY authorChanged)

public:
    using RemoteCall = std::function<void(const QString& name, const QList<rtmp::AmfValue>& args)>;

    // The reporter text that stands for the operator's own verdict.
    static constexpr auto serverReporter = "127.0.0.1";

    Moderation(Main* main, RemoteCall remoteCall, QObject* parent = nullptr);

    // The player's report button, with the shown user name.
    void reportConfirm(const QString& userName);
    Q_INVOKABLE void confirmReport();
    Q_INVOKABLE void cancelReport();
    // Server call flagMe: someone reported this user.
    void flaggedMe(const QString& fromWho);
    // Distinct reporters since this home screen was made.
    const QStringList& flaggedNumber() const { return m_flaggedNumber; }

    // A chat line's ignore button, on a line of someone else.
    void showIgnorePopUp(const QString& fromWho, const QString& deviceID, const QString& picURL);
    Q_INVOKABLE void ignoreAuthor();
    Q_INVOKABLE void sendPMToAuthor();
    Q_INVOKABLE void closeAuthorPopUp();

    // The player's like button, with the shown user name.
    void like(const QString& userName);
    // Server call likeMe: someone liked this user's broadcast.
    void likeMe(const QString& whoDid);

    bool reportShown() const { return !m_reportName.isEmpty(); }
    QString reportTitle() const;
    bool authorShown() const { return m_authorShown; }
    QString authorName() const { return m_authorName; }
    QUrl authorPicture() const;

signals:
    void reportChanged();
    void authorChanged();
    // Steps that belong to other concerns; the frame routes them.
    void playerMustClose();
    void broadcastMustStop();
    void ignoreConfirmed(const QString& name);
    // Send PM of the author pop-up; the pop-up closes unless the answer
    // asks the user to log in first.
    void privateMessageAsked(const QString& name);

private:
    void setFlagged(bool forGood);

    Main* m_main;
    RemoteCall m_remoteCall;
    QStringList m_flaggedNumber;
    QString m_reportName;
    bool m_authorShown = false;
    QString m_authorName;
    QString m_authorDeviceID;
    QString m_authorPicURL;
};
