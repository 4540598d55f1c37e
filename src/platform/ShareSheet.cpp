#include "ShareSheet.h"

#include "UrlOpener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

InAppShareSheet::InAppShareSheet(UrlOpener* opener, QObject* parent)
    : ShareSheet(parent)
    , m_opener(opener) {}

void InAppShareSheet::share(const QString& title, const QString& message) {
    m_title = title;
    m_message = message;
    m_open = true;
    emit changed();
}

void InAppShareSheet::copy() {
    QGuiApplication::clipboard()->setText(m_message);
    close();
}

void InAppShareSheet::openWith() {
    if (m_opener) {
        // Every character of the texts is escaped, so neither can add
        // fields of its own to the mail.
        m_opener->open(QUrl::fromEncoded("mailto:?subject=" + QUrl::toPercentEncoding(m_title) +
                                         "&body=" + QUrl::toPercentEncoding(m_message)));
    }
    close();
}

void InAppShareSheet::close() {
    if (m_open) {
        m_open = false;
        emit changed();
    }
}
