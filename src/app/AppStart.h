#pragma once

#include <QObject>

class Main;
class Startup;

// The start of a run: a Startup whose results become Main's values (the
// language, the configuration, the word lists) and whose end shows the
// login screen. ChatApp makes one for the program; tests without views
// make their own.
class AppStart : public QObject {
    Q_OBJECT

public:
    explicit AppStart(Main& main, QObject* parent = nullptr);

    Startup* startup() const { return m_startup; }

    // Once on the stage: the screens, the record of showings, the first
    // start-up attempt and keep-awake.
    void addedToStage();

private:
    Main& m_main;
    Startup* m_startup;
};
