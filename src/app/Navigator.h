#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The stack of screens. It keeps the screen ids; the view shows one screen
// at a time and makes a fresh instance whenever a screen is shown, so a pop
// shows a new instance of the screen below, never a kept one.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by Main")
    Q_PROPERTY(QString currentScreen READ currentScreen NOTIFY currentScreenChanged)

public:
    enum Transition { Push, Pop };
    Q_ENUM(Transition)

    struct Screen {
        QUrl view;
        QHash<QString, QString> pushEvents; // event -> screen id
        QString popEvent;
    };

    using QObject::QObject;

    void registerScreen(const QString& id, const Screen& screen);
    // Only the first call takes effect: the root is set once per run.
    bool setRootScreen(const QString& id);
    // An event dispatched by the screen on top. Returns whether it moved.
    Q_INVOKABLE bool dispatch(const QString& event);
    // Back to the root screen in one step, a fresh instance of it.
    Q_INVOKABLE void popToRoot();

    QString currentScreen() const { return m_stack.isEmpty() ? QString() : m_stack.last(); }
    QStringList stack() const { return m_stack; }
    QUrl viewOf(const QString& id) const { return m_screens.value(id).view; }

signals:
    // The view replaces whatever it shows with a new instance of `view`.
    void showScreen(const QString& id, const QUrl& view, Navigator::Transition transition);
    void currentScreenChanged();

private:
    void show(Transition transition);

    QHash<QString, Screen> m_screens;
    QStringList m_stack;
    bool m_rootSet = false;
};
