#include "LoginScreen.h"

#include "Alerts.h"
#include "ChatWire.h"
#include "CountryRequest.h"
#include "CredentialStore.h"
#include "LoginRequest.h"
#include "ProfileManager.h"
#include "RegisterRequest.h"
#include "ResetRequest.h"
#include "SignInLog.h"
#include "Toast.h"
#include "UrlOpener.h"
#include "WordFilter.h"

#include <QRandomGenerator>

namespace {
// Texts that are English in every language.
const QString networkErrorText = QStringLiteral("Network error, check your internet access");
const QString bannedText = QStringLiteral("Account Banned");
// The login answer's `error` for a banned account (worded the other way round).
const QString bannedError = QStringLiteral("Banned Account");
const QString okLabel = QStringLiteral("OK");

QRegularExpression anchored(const QString& pattern,
                            QRegularExpression::PatternOptions options = {}) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), options);
}

const QRegularExpression& emailRule() {
    static const QRegularExpression rule = anchored(
        QStringLiteral(R"((?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+"))"
                       R"(@(?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])"
                       R"(|(?:[a-z0-9-]+\.)+[a-z]{2,}))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return rule;
}
} // namespace

LoginScreen::LoginScreen(QObject* parent)
    : ScreenController(parent)
    , m_randNum(int(QRandomGenerator::global()->generateDouble() * 9999))
    , allowedChars(QStringLiteral("[^A-Za-z0-9]+"))
    , m_requestTimeoutMs(WebRequest::timeoutMs)
    , m_nameValidator(anchored(QStringLiteral("[A-Za-z]{0,%1}").arg(nameMaxLength)))
    , m_nicknameValidator(
          anchored(QStringLiteral(R"([A-Za-z0-9~!$#_(){}\[\]]{0,%1})").arg(nicknameMaxLength)))
    // White space of every script, not only ASCII, keeps out of addresses.
    , m_emailValidator(
          anchored(QStringLiteral(R"(\S*)"), QRegularExpression::UseUnicodePropertiesOption)) {}

LoginScreen::~LoginScreen() = default;

ConnectRecord& LoginScreen::record() {
    return m_main->myNCObject;
}

QString LoginScreen::text(const char* key) const {
    return m_main->text(QString::fromLatin1(key));
}

void LoginScreen::saveProfile() {
    m_main->services().profiles->saveProfile(tempObject);
}

void LoginScreen::initialize() {
    if (!m_main) {
        qCCritical(lcSignIn) << "login screen initialised without Main";
        return;
    }
    tempObject = m_main->services().profiles->loadProfile();
    m_main->changingRoom = false;
    ConnectRecord& r = record();
    r.appVer = QString::fromLatin1(wire::protocolVersion);
    r.myAge = 18;
    r.myGender = QStringLiteral("male");
    if (tempObject.value(QStringLiteral("authUser")).toBool()) {
        m_main->authUser = true;
    }
    if (tempObject.contains(QStringLiteral("myColor"))) {
        m_main->myColor = quint32(tempObject.value(QStringLiteral("myColor")).toNumber());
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
    ++m_showing;
    emit panelChanged();
}

void LoginScreen::setBusy(bool screenBusy, bool regSpinner, bool lginButton, bool regButton) {
    m_screenBusy = screenBusy;
    m_regSpinner = regSpinner;
    m_lginButtonVisible = lginButton;
    m_regButtonVisible = regButton;
    emit busyChanged();
}

void LoginScreen::alert(const QString& message, const QList<AlertButton>& buttons,
                        std::function<void(const QString&)> answer) {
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

// Guest entry ---------------------------------------------------------------

void LoginScreen::showUserNameInput() {
    m_userName.clear();
    emit fieldsChanged();
    setPanel(Panel::Guest);
}

void LoginScreen::chatButtonHandler() {
    if (m_panel != Panel::Guest) {
        return;
    }
    if (m_main->needsUpdate != 0) {
        updateNeeded();
        return;
    }
    QString name = m_userName;
    name.remove(allowedChars);
    if (name.isEmpty()) {
        m_main->toast(text("enterName"));
        return;
    }
    if (name.size() < minNameLength) {
        m_main->toast(text("nameTooShort"));
        return;
    }
    if (name == QLatin1String("admin")) {
        m_main->toast(text("invalidName"));
        return;
    }
    name = name.toLower();
    setUserName(name);
    checkName(name, Field::GuestName);
    if (m_userName.isEmpty()) {
        return;
    }
    const QString withNumber = name + QString::number(m_randNum);
    record().UserName = withNumber;
    tempObject.set(QStringLiteral("UserName"), withNumber);
    saveProfile();
    setPanel(Panel::None);
    setBusy(true, false, m_lginButtonVisible, m_regButtonVisible);
    getCountryName();
}

QString LoginScreen::checkName(const QString& name, Field field) {
    const std::optional<QString> found =
        WordFilter::findBadWord(name, m_main->badWords, WordFilter::loginLookAlikes());
    if (!found) {
        return {};
    }
    clearField(field);
    m_main->toast(text("invalidName"));
    return *found;
}

void LoginScreen::clearField(Field field) {
    switch (field) {
    case Field::GuestName:
        m_userName.clear();
        break;
    case Field::LoginEmail:
        m_loginEmail.clear();
        break;
    case Field::LoginPassword:
        m_loginPassword.clear();
        break;
    case Field::Nickname:
        m_nickname.clear();
        break;
    case Field::RegEmail:
        m_regEmail.clear();
        break;
    case Field::RegEmailConfirm:
        m_regEmailConfirm.clear();
        break;
    case Field::ResetEmail:
        m_resetEmail.clear();
        break;
    }
    emit fieldsChanged();
}

// Update prompt ---------------------------------------------------------------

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

// Account login -------------------------------------------------------------

QString LoginScreen::loginTitle() const {
    const QString stored = tempObject.value(QStringLiteral("UserName")).toString();
    if (m_main && m_main->authUser && !stored.isEmpty()) {
        return stored;
    }
    return m_main ? text("accountLogin") : QString();
}

bool LoginScreen::guestWayOpen() const {
    return m_main && !m_main->authUser;
}

void LoginScreen::showLogin() {
    m_loginEmail = tempObject.value(QStringLiteral("UserEmail")).toString();
    m_loginPassword.clear();
    emit fieldsChanged();
    setPanel(Panel::Login);
    setBusy(m_screenBusy, false, true, m_regButtonVisible);

    // The keychain answers later; by then the user may have typed or left.
    const int showing = m_showing;
    if (CredentialStore* store = m_main->services().credentials) {
        store->read(QString::fromLatin1(passwordKey), [self = QPointer<LoginScreen>(this),
                                                       showing](std::optional<QString> secret) {
            if (self && secret && self->m_showing == showing && self->m_loginPassword.isEmpty()) {
                self->setLoginPassword(*secret);
            }
        });
    }
}

void LoginScreen::loginButtonHandler() {
    if (m_panel != Panel::Login || !m_lginButtonVisible) {
        return;
    }
    if (m_loginEmail.size() < minAccountLength) {
        focus(Field::LoginEmail);
        m_main->toast(text("enterEmail"));
        return;
    }
    if (m_loginPassword.size() < minAccountLength) {
        focus(Field::LoginPassword);
        m_main->toast(text("enterPass"));
        return;
    }
    if (!isValidEmail(m_loginEmail)) {
        clearField(Field::LoginEmail);
        focus(Field::LoginEmail);
        m_main->toast(text("invalidEmail"));
        return;
    }
    setBusy(m_screenBusy, true, false, m_regButtonVisible);
    loginUser(m_loginEmail, m_loginPassword);
}

void LoginScreen::loginUser(const QString& email, const QString& password) {
    auto* request = new LoginRequest(m_main->services().network, m_requestTimeoutMs, this);
    connect(request, &LoginRequest::answered, this,
            [this, request, email, password](const LoginRequest::Answer& answer) {
                request->deleteLater();
                if (answer.error == bannedError) {
                    m_main->toast(bannedText, true);
                    alert(bannedText, {{QString(), QString()}});
                    setPanel(Panel::None);
                    setBusy(m_screenBusy, false, false, m_regButtonVisible);
                    return;
                }
                if (answer.error == QLatin1String("wrongpassword")) {
                    m_main->toast(text("wrongPass"));
                    alertOK(text("wrongPass"));
                    setBusy(m_screenBusy, false, true, m_regButtonVisible);
                    return;
                }
                if (answer.login != QLatin1String("1")) {
                    alertOK(answer.error);
                    setBusy(m_screenBusy, false, true, m_regButtonVisible);
                    return;
                }
                setPanel(Panel::None);
                ConnectRecord& r = record();
                if (answer.UserName) {
                    r.UserName = *answer.UserName;
                    tempObject.set(QStringLiteral("UserName"), *answer.UserName);
                }
                if (answer.gender) {
                    r.myGender = *answer.gender;
                    tempObject.set(QStringLiteral("myGender"), *answer.gender);
                }
                if (answer.picurl) {
                    r.myPicURL = *answer.picurl;
                }
                if (answer.likes) {
                    bool ok = false;
                    const double likes = answer.likes->toDouble(&ok);
                    if (ok) {
                        r.likes = likes;
                    }
                }
                if (answer.safecam == QLatin1String("true")) {
                    r.safeCam = true;
                }
                if (answer.shieldcam == QLatin1String("true")) {
                    r.shieldOn = true;
                }
                m_main->authUser = true;
                tempObject.set(QStringLiteral("authUser"), true);
                tempObject.set(QStringLiteral("UserEmail"), email);
                // The password goes to the protected store, never to the file.
                if (CredentialStore* store = m_main->services().credentials) {
                    store->write(QString::fromLatin1(passwordKey), password);
                }
                saveProfile();
                setBusy(true, false, false, m_regButtonVisible);
                getCountryName();
            });
    connect(request, &LoginRequest::failed, this, [this, request] {
        request->deleteLater();
        networkError();
        setBusy(m_screenBusy, false, true, m_regButtonVisible);
    });
    request->send(m_main->regPHP, email, password, m_main->myLang);
}

void LoginScreen::networkError() {
    alertOK(networkErrorText);
}

// Registration --------------------------------------------------------------

void LoginScreen::showRegister() {
    m_nickname.clear();
    m_regEmail.clear();
    m_regEmailConfirm.clear();
    m_gender = QStringLiteral("male");
    emit fieldsChanged();
    setPanel(Panel::Register);
    setBusy(m_screenBusy, false, m_lginButtonVisible, true);
}

void LoginScreen::regButtonHandler() {
    if (m_panel != Panel::Register || !m_regButtonVisible) {
        return;
    }
    // A hit clears the nickname; the length check below then refuses it.
    checkName(m_nickname, Field::Nickname);
    if (m_regEmailConfirm.isEmpty()) {
        m_main->toast(text("confirmEmail"));
        focus(Field::RegEmailConfirm);
        return;
    }
    if (m_regEmail != m_regEmailConfirm) {
        m_main->toast(text("emailDontMatch"));
        focus(Field::RegEmail);
        return;
    }
    if (m_nickname.size() < minAccountLength) {
        focus(Field::Nickname);
        m_main->toast(text("nameTooShort"));
        return;
    }
    if (!isValidEmail(m_regEmail)) {
        focus(Field::RegEmail);
        m_main->toast(text("invalidEmail"));
        return;
    }
    const QString name = QStringLiteral("@") + m_nickname;
    const QString email = m_regEmail;
    const QString gender = m_gender;
    alert(text("passWillBeSent") + QStringLiteral(": ") + email,
          {{text("cancel"), QStringLiteral("NO")}, {text("register"), QStringLiteral("YES")}},
          [this, name, email, gender](const QString& answer) {
              if (answer == QLatin1String("YES") && m_panel == Panel::Register) {
                  setBusy(m_screenBusy, true, m_lginButtonVisible, false);
                  regUser(name, email, gender);
              }
          });
}

void LoginScreen::regUser(const QString& name, const QString& email, const QString& gender) {
    auto* request = new RegisterRequest(m_main->services().network, m_requestTimeoutMs, this);
    connect(request, &RegisterRequest::accepted, this, [this, request, email] {
        request->deleteLater();
        setBusy(m_screenBusy, false, m_lginButtonVisible, m_regButtonVisible);
        tempObject.set(QStringLiteral("UserEmail"), email);
        saveProfile();
        showLogin();
        alertOK(text("regSuccess") + QStringLiteral(" ") + email);
    });
    connect(request, &RegisterRequest::refused, this, [this, request](const QString& message) {
        request->deleteLater();
        setBusy(m_screenBusy, false, m_lginButtonVisible, true);
        alertOK(message);
    });
    connect(request, &RegisterRequest::failed, this, [this, request] {
        request->deleteLater();
        setBusy(m_screenBusy, false, m_lginButtonVisible, true);
        networkError();
    });
    request->send(m_main->regPHP, name, gender, email, m_main->myLang);
}

// Password reset ------------------------------------------------------------

void LoginScreen::showReset() {
    m_resetEmail.clear();
    emit fieldsChanged();
    setPanel(Panel::Reset);
}

void LoginScreen::resetButtonHandler() {
    if (m_panel != Panel::Reset) {
        return;
    }
    if (m_resetEmail.isEmpty()) {
        focus(Field::ResetEmail);
        m_main->toast(text("enterEmail"));
        return;
    }
    if (!isValidEmail(m_resetEmail)) {
        focus(Field::ResetEmail);
        m_main->toast(text("invalidEmail"));
        return;
    }
    const QString email = m_resetEmail;
    showLogin();
    resetPW(email);
}

void LoginScreen::resetPW(const QString& email) {
    auto* request = new ResetRequest(m_main->services().network, m_requestTimeoutMs, this);
    connect(request, &ResetRequest::notFound, this, [this, request, email] {
        request->deleteLater();
        m_main->toast(email + QStringLiteral(" not found"), true);
    });
    connect(request, &ResetRequest::sent, this, [this, request, email] {
        request->deleteLater();
        m_main->toast(QStringLiteral("New password sent to: ") + email, true);
        alertOK(text("passWillBeSent") + QStringLiteral(": ") + email);
    });
    connect(request, &ResetRequest::failed, this, [this, request] {
        request->deleteLater();
        networkError();
    });
    request->send(m_main->regPHP, email, m_main->myLang);
}

// E-mail rule, country ------------------------------------------------------

bool LoginScreen::isValidEmail(const QString& text) {
    return emailRule().match(text).hasMatch();
}

void LoginScreen::checkISO(const QString& code) {
    const QString mapped = WordFilter::applyReplacements(code, WordFilter::loginLookAlikes());
    for (const QString& listed : std::as_const(m_main->ISOCodes)) {
        if (mapped.contains(listed)) {
            record().myGender = QStringLiteral("male");
        }
    }
}

void LoginScreen::getCountryName() {
    if (tempObject.contains(QStringLiteral("myCountry"))) {
        const QString code = tempObject.value(QStringLiteral("myCountryCode")).toString();
        record().myCountry = tempObject.value(QStringLiteral("myCountry")).toString();
        record().myCountryCode = code;
        checkISO(code);
        goHome();
        return;
    }
    auto* request = new CountryRequest(m_main->services().network, m_requestTimeoutMs, this);
    connect(request, &CountryRequest::answered, this,
            [this, request](const CountryRequest::Answer& answer) {
                request->deleteLater();
                countryAnswered(answer.country, answer.code);
            });
    connect(request, &CountryRequest::failed, this, [this, request] {
        request->deleteLater();
        onCountryError();
    });
    request->send(m_main->countryPHP);
}

void LoginScreen::countryAnswered(const QString& country, const QString& code) {
    record().myCountry = country;
    record().myCountryCode = code;
    checkISO(code);
    tempObject.set(QStringLiteral("myCountry"), country);
    tempObject.set(QStringLiteral("myCountryCode"), code);
    saveProfile();
    goHome();
}

// Nothing is stored, so the next entry asks again.
void LoginScreen::onCountryError() {
    record().myCountry = QStringLiteral("Unknown");
    record().myCountryCode = QStringLiteral("-");
    checkISO(QStringLiteral("-"));
    goHome();
}

void LoginScreen::goHome() {
    qCInfo(lcSignIn) << "entering as" << record().UserName.value_or(QString());
    dispatch(QString::fromLatin1(GO_HOMESCREEN));
}

// Fields --------------------------------------------------------------------

void LoginScreen::setField(QString& member, const QString& text) {
    if (member != text) {
        member = text;
        emit fieldsChanged();
    }
}

void LoginScreen::setUserName(const QString& text) {
    setField(m_userName, text);
}
void LoginScreen::setLoginEmail(const QString& text) {
    setField(m_loginEmail, text);
}
void LoginScreen::setLoginPassword(const QString& text) {
    setField(m_loginPassword, text);
}
void LoginScreen::setNickname(const QString& text) {
    setField(m_nickname, text);
}
void LoginScreen::setRegEmail(const QString& text) {
    setField(m_regEmail, text);
}
void LoginScreen::setRegEmailConfirm(const QString& text) {
    setField(m_regEmailConfirm, text);
}
void LoginScreen::setResetEmail(const QString& text) {
    setField(m_resetEmail, text);
}

void LoginScreen::setGender(const QString& gender) {
    // The radio group always has one choice.
    const QString chosen =
        gender == QLatin1String("female") ? QStringLiteral("female") : QStringLiteral("male");
    if (m_gender != chosen) {
        m_gender = chosen;
        emit fieldsChanged();
    }
}
