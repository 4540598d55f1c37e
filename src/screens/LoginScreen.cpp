/*
 * Prepares the user's record, picks the first panel and then switches panels, alerts and spinners
 * for the parts it owns. initialize() needs m_main and ends in the login or the guest panel. Panel
 * changes go through setPanel(), which advances the count that marks late answers as stale.
 * enterChat() closes the panels and hands control to the country step.
 */
#include "LoginScreen.h"

#include "AccountLogin.h"
#include "ChatWire.h"
#include "CountryStep.h"
#include "GuestEntry.h"
#include "PasswordReset.h"
#include "ProfileManager.h"
#include "Registration.h"
#include "SignInLog.h"
#include "UrlOpener.h"
#include "WebRequest.h"
#include "WordFilter.h"

#include <QRegularExpression>

namespace {
// Texts that are English in every language.
const QString networkErrorText = QStringLiteral("Network error, check your internet access");
const QString okLabel = QStringLiteral("OK");

// Built once, on the first call, and anchored to the whole text. Without quotes, "a.b" passes
// before the @ and "a..b" fails, since a dot needs characters on both sides; after it "site.org"
// passes and "site.c" fails, since the last part needs two letters.
const QRegularExpression& emailRule() {
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(
            QStringLiteral(R"((?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+"))"
                           R"(@(?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])"
                           R"(|(?:[a-z0-9-]+\.)+[a-z]{2,}))")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return rule;
}
} // namespace

// The parts receive this screen while it is still being built. m_requestTimeoutMs and the panel
// state are initialised after them, so their constructors may keep the reference but must not read
// those members.
LoginScreen::LoginScreen(QObject* parent)
    : ScreenController(parent)
    , m_guest(std::make_unique<GuestEntry>(*this))
    , m_login(std::make_unique<AccountLogin>(*this))
    , m_register(std::make_unique<Registration>(*this))
    , m_reset(std::make_unique<PasswordReset>(*this))
    , m_country(std::make_unique<CountryStep>(*this))
    , m_requestTimeoutMs(WebRequest::timeoutMs)
    // White space of every script, not only ASCII, keeps out of addresses.
    , m_emailValidator(
          QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral(R"(\S*)")),
                             QRegularExpression::UseUnicodePropertiesOption)) {}

// Defined here because the header only declares CountryStep, and unique_ptr needs the complete
// type to delete it.
LoginScreen::~LoginScreen() = default;

ProfileManager& LoginScreen::profiles() const {
    return *m_main->services().profiles;
}

QString LoginScreen::text(const char* key) const {
    return m_main ? m_main->text(QString::fromLatin1(key)) : QString();
}

void LoginScreen::initialize() {
    if (!m_main) {
        qCCritical(lcSignIn) << "login screen initialised without Main";
        return;
    }
    m_main->advertising().showBanner();
    m_main->changingRoom = false;
    ConnectRecord& r = m_main->myNCObject;
    r.appVer = QString::fromLatin1(wire::protocolVersion);
    r.myAge = 18;
    r.myGender = QStringLiteral("male");
    const Profile& profile = profiles().profile();
    // A stored true raises the flag; false or no value leaves it as it was. This has to come
    // before the choice of panel below, which reads it.
    if (profile.authUser.value_or(false)) {
        m_main->authUser = true;
    }
    if (profile.myColor) {
        m_main->myColor = *profile.myColor;
    }
    if (!r.myPicURL) {
        r.myPicURL = m_main->settings().guestPicUrl;
    }
    if (m_main->authUser) {
        showLogin();
    } else {
        showUserNameInput();
    }
}

// Counts even when the same panel opens again or all close, and before the signal, so handlers
// already see the new number.
void LoginScreen::setPanel(Panel panel) {
    m_panel = panel;
    ++m_showing;
    emit panelChanged();
}

void LoginScreen::setScreenBusy(bool busy) {
    if (m_screenBusy != busy) {
        m_screenBusy = busy;
        emit busyChanged();
    }
}

void LoginScreen::setRegSpinner(bool shown) {
    if (m_regSpinner != shown) {
        m_regSpinner = shown;
        emit busyChanged();
    }
}

void LoginScreen::showUserNameInput() {
    m_guest->clear();
    setPanel(Panel::Guest);
}

void LoginScreen::showLogin() {
    setPanel(Panel::Login);
    setRegSpinner(false);
    m_login->open();
}

void LoginScreen::showRegister() {
    m_register->clear();
    setPanel(Panel::Register);
    setRegSpinner(false);
}

void LoginScreen::showReset() {
    m_reset->clear();
    setPanel(Panel::Reset);
}

void LoginScreen::enterChat() {
    setPanel(Panel::None);
    setRegSpinner(false);
    setScreenBusy(true);
    m_country->getCountryName();
}

// The prompt lies over the open panel: it shares the panel's signal but leaves m_showing alone, so
// answers under way stay valid.
void LoginScreen::updateNeeded() {
    m_updatePrompt = true;
    emit panelChanged();
}

void LoginScreen::notNow() {
    m_updatePrompt = false;
    emit panelChanged();
}

void LoginScreen::updateNow() {
    notNow();
    if (UrlOpener* opener = m_main->services().urlOpener) {
        opener->open(QUrl(m_main->settings().storePage));
    }
}

std::optional<QString> LoginScreen::checkName(const QString& name) {
    std::optional<QString> found =
        WordFilter::findBadWord(name, m_main->badWords, WordFilter::loginLookAlikes());
    if (found) {
        m_main->toast(text("invalidName"));
    }
    return found;
}

bool LoginScreen::isValidEmail(const QString& text) {
    return emailRule().match(text).hasMatch();
}

void LoginScreen::alert(const QString& message, const QList<AlertButton>& buttons,
                        std::function<void(const QString&)> answer) {
    // Stays empty when no answer was given: a wrapper around an empty std::function would throw
    // when called.
    Alerts::Answer onAnswer;
    if (answer) {
        onAnswer = [self = QPointer<LoginScreen>(this),
                    answer = std::move(answer)](const QString& data) {
            if (self) {
                answer(data);
            }
        };
    }
    m_main->alerts()->showAlert(message, buttons, std::move(onAnswer));
}

void LoginScreen::alertOK(const QString& message) {
    alert(message, {{okLabel, {}}});
}

void LoginScreen::networkError() {
    alertOK(networkErrorText);
}
