#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Brief notices that need no answer.
class Toast : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void show(const QString& message, bool longNotice = false) = 0;
};

// Desktop: a notice drawn by the app itself (the view binds to `message`
// and `visible`). Notices wait their turn and each stays for its own
// length; at most maxWaiting wait, and a flood drops the oldest of them.
class InAppToast : public Toast {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)

public:
    static constexpr int shortMs = 2000;
    static constexpr int longMs = 3500;
    static constexpr int maxWaiting = 4;

    explicit InAppToast(QObject* parent = nullptr, int shortNoticeMs = shortMs,
                        int longNoticeMs = longMs);
    void show(const QString& message, bool longNotice = false) override;

    QString message() const { return m_message; }
    bool isVisible() const { return m_timer.isActive(); }

signals:
    void changed();

private:
    struct Notice {
        QString message;
        bool longNotice = false;
    };

    void showNext();

    int m_shortMs;
    int m_longMs;
    QString m_message;
    QList<Notice> m_waiting;
    QTimer m_timer;
};

// Test double: records every notice.
class RecordingToast : public Toast {
    Q_OBJECT

public:
    using Toast::Toast;
    void show(const QString& message, bool longNotice = false) override {
        shown.append(message);
        longOnes.append(longNotice);
    }
    QStringList shown;
    QList<bool> longOnes;
};
