#pragma once

#include <QObject>
#include <QString>

class ChatConnection;
class Main;

// Reports, ignoring and likes. For now the like counting that must go on
// while the app is in the background; reports and ignoring join it here.
class Moderation : public QObject {
    Q_OBJECT

public:
    Moderation(Main* main, ChatConnection* connection, QObject* parent = nullptr);

    // Server call likeMe: someone liked this user's broadcast.
    void likeMe(const QString& whoDid);

private:
    void sendUserUpdate();

    Main* m_main;
    ChatConnection* m_connection;
};
