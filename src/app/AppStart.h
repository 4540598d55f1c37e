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

    // The first screen waits for viewReady(): the window is built while the
    // start-up's downloads run, and a screen shown before it would be lost.
    void awaitView() { m_viewReady = false; }
    void viewReady();

private:
    void showFirstScreenWhenReady();

    Main& m_main;
    Startup* m_startup;
    bool m_viewReady = true;
    bool m_startupDone = false;
};
