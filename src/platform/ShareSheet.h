#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class UrlOpener;

// Hands a text to whatever the user picks to send it with.
class ShareSheet : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void share(const QString& title, const QString& message) = 0;
};

// Desktop: a small sheet of the app's own (the view shows it while `open`
// is set) with the message, a copy to the clipboard, and a mail with the
// message through the system's URL opener.
class InAppShareSheet : public ShareSheet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)

public:
    explicit InAppShareSheet(UrlOpener* opener, QObject* parent = nullptr);
    void share(const QString& title, const QString& message) override;

    // The message to the clipboard; the sheet closes.
    Q_INVOKABLE void copy();
    // A new mail with the title as subject and the message as body.
    Q_INVOKABLE void openWith();
    Q_INVOKABLE void close();

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    bool isOpen() const { return m_open; }

signals:
    void changed();

private:
    UrlOpener* m_opener;
    QString m_title;
    QString m_message;
    bool m_open = false;
};

// Test double: records every share.
class RecordingShareSheet : public ShareSheet {
    Q_OBJECT

public:
    using ShareSheet::ShareSheet;
    void share(const QString& title, const QString& message) override {
        shared.append({title, message});
    }
    struct Shared {
        QString title;
        QString message;
    };
    QList<Shared> shared;
};
