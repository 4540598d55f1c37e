/*
 * Takes a typed guest name through cleaning and checks into the chat. A button press strips the
 * text, tests it, lowers it and hands it to the screen's word check; an accepted name gets the
 * screen's number and goes into record and profile before enterChat.
 */
#include "GuestEntry.h"

#include "LoginContext.h"
#include "ProfileManager.h"

#include <QRandomGenerator>

GuestEntry::GuestEntry(LoginContext& screen)
    : m_screen(screen)
    , m_randNum(int(QRandomGenerator::global()->generateDouble() * 9999))
    , allowedChars(QStringLiteral("[^A-Za-z0-9]+"))
    , m_nameValidator(QRegularExpression(QRegularExpression::anchoredPattern(
          QStringLiteral("[A-Za-z]{0,%1}").arg(nameMaxLength)))) {}

void GuestEntry::setUserName(const QString& text) {
    if (m_userName != text) {
        m_userName = text;
        emit userNameChanged();
    }
}

void GuestEntry::chatButtonHandler() {
    if (!m_screen.isOpen(LoginContext::Panel::Guest) || m_screen.offerUpdate()) {
        return;
    }
    QString name = m_userName;
    // The pattern matches what has to go, so "An-na_1" becomes "Anna1" and the length test counts
    // five characters.
    name.remove(allowedChars);
    if (name.isEmpty()) {
        m_screen.toast(m_screen.text("enterName"));
        return;
    }
    if (name.size() < minNameLength) {
        m_screen.toast(m_screen.text("nameTooShort"));
        return;
    }
    if (name == QLatin1String("admin")) {
        m_screen.toast(m_screen.text("invalidName"));
        return;
    }
    name = name.toLower();
    setUserName(name);
    if (m_screen.checkName(name)) {
        clear();
        return;
    }
    // The number is not padded: "anna" with 42 gives "anna42".
    const QString withNumber = name + QString::number(m_randNum);
    m_screen.record().UserName = withNumber;
    m_screen.profiles().update([&](Profile& p) { p.UserName = withNumber; });
    m_screen.enterChat();
}
