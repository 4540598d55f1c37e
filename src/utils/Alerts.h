#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One button of an alert: the label shown, and the text reported when it is
// chosen (the label itself when no data is given).
struct AlertButton {
    QString label;
    QString data;
};

// The toolkit's alert: a message, no title and a row of buttons. Alerts
// asked for while one is showing wait their turn. The view binds to
// `showing`, `message` and `buttons` and reports the choice with choose().
class Alerts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by Main")
    Q_PROPERTY(bool showing READ isShowing NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // [{label, data}] of the alert on screen
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)

public:
    using Answer = std::function<void(const QString& data)>;

    using QObject::QObject;

    void showAlert(const QString& message, const QList<AlertButton>& buttons, Answer onAnswer = {});

    // The user chose the button at `index` of the alert on screen.
    Q_INVOKABLE void choose(int index);

    bool isShowing() const { return !m_queue.isEmpty(); }
    QString message() const;
    QVariantList buttons() const;

signals:
    void changed();
    // An alert was closed with the button of this label and data.
    void answered(const QString& data, const QString& label);

private:
    struct Pending {
        QString message;
        QList<AlertButton> buttons;
        Answer onAnswer;
    };
    QList<Pending> m_queue;
};
