/*
 * Runs the entry screen: it owns the panels' controllers, switches between them and lends them
 * Main's data and services. initialize() prepares the connect record and opens the login or the
 * guest panel; a panel that accepts its user calls enterChat, which starts the country step, and
 * that step's finished() sends the app on. Main has to be set first: text() and authUser() cope
 * without it, but the calls that reach the record, the profiles or the network do not.
 */
#include "LoginScreen.h"

#include "AccountLogin.h"
#include "ChatWire.h"
#include "CountryStep.h"
#include "GuestEntry.h"
#include "NavigationEvents.h"
#include "PasswordReset.h"
#include "ProfileManager.h"
#include "Registration.h"
#include "SignInLog.h"
#include "UrlOpener.h"
#include "WebRequest.h"
#include "WordFilter.h"

#include <QPointer>
#include <QRegularExpression>

LoginScreen::LoginScreen(QObject* parent)
    : ScreenController(parent)
    , m_guest(std::make_unique<GuestEntry>(*this))
    , m_login(std::make_unique<AccountLogin>(*this))
    , m_register(std::make_unique<Registration>(*this))
    , m_reset(std::make_unique<PasswordReset>(*this))
    , m_country(std::make_unique<CountryStep>())
    , m_requestTimeoutMs(WebRequest::timeoutMs)
    // White space of every script, not only ASCII, keeps out of addresses.
    , m_emailValidator(
          QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral(R"(\S*)")),
                             QRegularExpression::UseUnicodePropertiesOption)) {
    // The login title names the account once Main says who signed in.
    connect(this, &LoginScreen::mainChanged, m_login.get(), &AccountLogin::titleChanged);
    // The title and the guest links depend on authUser, and setAuthUser emits nothing, so a panel
    // change makes the view read them again.
    connect(this, &LoginScreen::panelChanged, m_login.get(), &AccountLogin::titleChanged);
    connect(m_country.get(), &CountryStep::finished, this,
            [this] { dispatch(QString::fromLatin1(navigation::goHomeScreen)); });
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::initialize() {
    if (!m_main) {
        qCCritical(lcSignIn) << "login screen initialised without Main";
        return;
    }
    m_main->advertising().showBanner();
    m_main->changingRoom = false;
    ConnectRecord& r = m_main->myNCObject;
    // Starting values for the record; a login answer or the country step may still change the
    // gender.
    r.appVer = QString::fromLatin1(wire::protocolVersion);
    r.myAge = 18;
    r.myGender = QStringLiteral("male");
    const Profile& profile = profiles().profile();
    // The stored flag can only raise authUser, so a sign-in from this run is not undone by coming
    // back to the screen.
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

void LoginScreen::setPanel(Panel panel) {
    m_panel = panel;
    // Counts even when the same panel opens again or None is set, which is how a late keychain
    // answer learns that its opening is over.
    ++m_showing;
    emit panelChanged();
}

void LoginScreen::setScreenBusy(bool busy) {
    if (m_screenBusy != busy) {
        m_screenBusy = busy;
        emit busyChanged();
    }
}

void LoginScreen::setBusy(bool busy) {
    if (m_regSpinner != busy) {
        m_regSpinner = busy;
        emit busyChanged();
    }
}

void LoginScreen::showUserNameInput() {
    m_guest->clear();
    setPanel(Panel::Guest);
}

void LoginScreen::showLogin() {
    // This has to come before open(), which notes the showing count; the other way round the count
    // would move on and the stored password would be dropped.
    setPanel(Panel::Login);
    setBusy(false);
    m_login->open();
}

void LoginScreen::showRegister() {
    m_register->clear();
    setPanel(Panel::Register);
    setBusy(false);
}

void LoginScreen::showReset() {
    m_reset->clear();
    setPanel(Panel::Reset);
}

void LoginScreen::enterChat() {
    setPanel(Panel::None);
    setBusy(false);
    // The spinner goes on before the country step starts, because that step may finish within the
    // call.
    setScreenBusy(true);
    // The step gets addresses in Main, not copies, so a change to the codes list during the lookup
    // is seen when the answer is checked.
    m_country->getCountryName({&profiles(), &record(), &m_main->ISOCodes}, signInTarget());
}

void LoginScreen::updateNeeded() {
    // The panel and its count stay as they are, so an answer still on its way to the panel is not
    // lost.
    m_updatePrompt = true;
    emit panelChanged();
}

bool LoginScreen::offerUpdate() {
    if (m_main->needsUpdate == 0) {
        return false;
    }
    // Raises the prompt and, by returning true, tells the caller to stop; the guest button then
    // leaves the typed name alone.
    updateNeeded();
    return true;
}

void LoginScreen::notNow() {
    m_updatePrompt = false;
    emit panelChanged();
}

void LoginScreen::updateNow() {
    notNow();
    // The opener may be absent, and then the prompt just closes.
    if (UrlOpener* opener = m_main->services().urlOpener) {
        opener->open(QUrl(m_main->settings().storePage));
    }
}

QString LoginScreen::text(const char* key) const {
    return m_main ? m_main->text(QString::fromLatin1(key)) : QString();
}

void LoginScreen::toast(const QString& message, bool longNotice) const {
    m_main->toast(message, longNotice);
}

// Alerts go to Main's queue, which outlives this screen.
void LoginScreen::alert(const QString& message, const QList<AlertButton>& buttons,
                        std::function<void(const QString&)> answer) {
    Alerts::Answer onAnswer;
    // Without a callback onAnswer stays empty; wrapping an empty function would make it look
    // callable, and calling it would throw.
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

ProfileManager& LoginScreen::profiles() const {
    return *m_main->services().profiles;
}

ConnectRecord& LoginScreen::record() const {
    return m_main->myNCObject;
}

bool LoginScreen::authUser() const {
    return m_main && m_main->authUser;
}

void LoginScreen::setAuthUser() {
    m_main->authUser = true;
}

std::optional<QString> LoginScreen::checkName(const QString& name) {
    std::optional<QString> found =
        WordFilter::findBadWord(name, m_main->badWords, WordFilter::loginLookAlikes());
    if (found) {
        toast(text("invalidName"), false);
    }
    return found;
}

SignInTarget LoginScreen::signInTarget() const {
    // Built anew on each call, so a language or script address that Main receives later reaches
    // the next request.
    return {m_main->services().network, m_requestTimeoutMs, m_main->regPHP, m_main->countryPHP,
            m_main->myLang};
}
