#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class Main;

// A user's picture full-screen over the screen, with the watermark and the
// name once it has loaded. It cannot be closed while the picture loads;
// once shown, a tap closes it. The advertising rule for pictures may let an
// interstitial take the place of a loaded picture (Advertising), and the
// count starts again.
// One per screen: the count belongs to the screen that opened it.
class PicturePopup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a screen")
    Q_PROPERTY(bool popupOpen READ isOpen NOTIFY changed)
    // The picture has loaded: the watermark, the name and the way out show.
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY changed)
    Q_PROPERTY(QUrl picture READ picture NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)

public:
    using QObject::QObject;
    // The screen's app-wide state, given once the screen has it.
    void setMain(Main* main) { m_main = main; }

    // Opens the pop-up on the picture at this address of the user's
    // record; false (nothing happens) while one is open already. Only a web
    // address is loaded: another shows the guest picture.
    bool open(const QString& picURL, const QString& name);
    // What the view's image reports.
    Q_INVOKABLE void pictureLoaded();
    Q_INVOKABLE void pictureFailed();
    // The tap on a shown picture; nothing while it loads.
    Q_INVOKABLE void close();

    bool isOpen() const { return m_open; }
    bool isLoaded() const { return m_loaded; }
    QUrl picture() const { return m_picture; }
    QString name() const { return m_name; }
    int picViews() const { return m_picViews; }

signals:
    void changed();

private:
    void shut();

    QPointer<Main> m_main;
    int m_picViews = 0;
    bool m_open = false;
    bool m_loaded = false;
    QUrl m_picture;
    QString m_name;
};
