#pragma once

#include <QObject>
#include <QString>

class ChatConnection;
class Main;

// Reports, ignoring and likes. For now the like counting that must go on
// while the app is in the background, and the entries the player's like
// and report buttons call; liking others, reports and ignoring join it here.
class Moderation : public QObject {
    Q_OBJECT

public:
    Moderation(Main* main, ChatConnection* connection, QObject* parent = nullptr);

    // Server call likeMe: someone liked this user's broadcast.
    void likeMe(const QString& whoDid);
    // The player's buttons, with the shown user name. Only logged until
    // liking and reporting are built.
    void like(const QString& userName);
    void reportConfirm(const QString& userName);

private:
    Main* m_main;
    ChatConnection* m_connection;
};
