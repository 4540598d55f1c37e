#include "GuestEntry.h"

#include "LoginScreen.h"
#include "ProfileManager.h"

#include <QRandomGenerator>

GuestEntry::GuestEntry(LoginScreen& screen)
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
    if (m_screen.panel() != LoginScreen::Panel::Guest) {
        return;
    }
    Main& main = *m_screen.main();
    if (main.needsUpdate != 0) {
        m_screen.updateNeeded();
        return;
    }
    QString name = m_userName;
    name.remove(allowedChars);
    if (name.isEmpty()) {
        main.toast(m_screen.text("enterName"));
        return;
    }
    if (name.size() < minNameLength) {
        main.toast(m_screen.text("nameTooShort"));
        return;
    }
    if (name == QLatin1String("admin")) {
        main.toast(m_screen.text("invalidName"));
        return;
    }
    name = name.toLower();
    setUserName(name);
    if (m_screen.checkName(name)) {
        clear();
        return;
    }
    const QString withNumber = name + QString::number(m_randNum);
    main.myNCObject.UserName = withNumber;
    m_screen.profiles().update([&](Profile& p) { p.UserName = withNumber; });
    m_screen.enterChat();
}
