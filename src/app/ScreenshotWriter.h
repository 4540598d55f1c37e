#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QQuickWindow;

// Writes a PNG of the window after every screen or pop-up change, once the
// change's fade has played, for people to look at what a run showed.
class ScreenshotWriter : public QObject {
    Q_OBJECT

public:
    static constexpr int settleMs = 600;

    ScreenshotWriter(QQuickWindow* window, const QString& directory, QObject* parent = nullptr);

public slots:
    void viewChanged(const QString& what);

private:
    QPointer<QQuickWindow> m_window;
    QString m_directory;
    int m_count = 0;
};
