/*
 * Takes the app from launch to the login screen as a chain of states. The language load is queued
 * at construction, while checkInternetConn() probes the host and, on success, requests the
 * configuration and both word lists together. finishStartupWhenReady() is the meeting point: once
 * configuration and language are both in, it asks for the agreement or opens the login. The lists
 * do not hold this up, and a failed one is replaced by a built-in list. A failed probe or
 * configuration leads to Failed, from where tryAgain() starts over with the probe.
 */
#include "Startup.h"

#include "ConnectionChecker.h"
#include "ProfileManager.h"
#include "WebAnswer.h"
#include "WebRequest.h"
#include "WordLists.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

Q_LOGGING_CATEGORY(lcStartup, "brizzolan.startup")

namespace {
// The configuration document and the lists are a few kilobytes; a host
// that sends far more is cut off rather than read into memory.
constexpr qint64 maxStartupAnswerBytes = 256 * 1024;
} // namespace

Startup::Startup(const AppSettings& settings, const QString& lang, QNetworkAccessManager* network,
                 ProfileManager& profiles, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_lang(lang)
    , m_network(network)
    , m_profiles(profiles)
    , agreement(profiles.profile().agreement.value_or(false)) {
    // Only queues the load, so whoever creates this object can still connect to languageLoaded
    // before control returns to the event loop.
    loadLanguage();
}

Startup::~Startup() = default;

bool Startup::coverVisible() const {
    return m_state == State::Idle || m_state == State::Attempting || m_state == State::Failed;
}

void Startup::setState(State state) {
    if (m_state != state) {
        m_state = state;
        emit stateChanged();
    }
}

QUrl Startup::hostUrl(const QString& file) const {
    // Standard URL resolution replaces whatever follows the last slash: a host path of /a/b gives
    // /a/check.txt, while /a/b/ gives /a/b/check.txt.
    return QUrl(m_settings.configHost).resolved(QUrl(file));
}

void Startup::checkInternetConn() {
    // Each attempt gets a new number, and the probe and configuration callbacks keep the one they
    // started with. An answer that comes in after a retry is thus dropped instead of changing the
    // newer attempt's state.
    const int attempt = ++m_attempt;
    // Message and spinner change before setState(), whose signal makes listeners read them.
    m_errorMessage.clear();
    m_spinner = true;
    setState(State::Attempting);
    if (m_checker) {
        // Deletion waits for the event loop, as this call may come from within one of the old
        // checker's own signals.
        m_checker->deleteLater();
    }
    m_checker = new ConnectionChecker(m_network, hostUrl(QStringLiteral("check.txt")),
                                      m_settings.sentinel.toUtf8(), this);
    connect(m_checker, &ConnectionChecker::success, this, [this, attempt] {
        if (!isCurrent(attempt)) {
            return;
        }
        loadConfig();
        loadList(QStringLiteral("badwords.txt"), &Startup::badWordsLoaded, &Startup::badWordsError);
        loadList(QStringLiteral("isocodes.txt"), &Startup::countryCodesLoaded,
                 &Startup::countryCodesError);
    });
    connect(m_checker, &ConnectionChecker::error, this, [this, attempt] {
        if (isCurrent(attempt)) {
            qCWarning(lcStartup) << "probe of" << m_settings.configHost << "failed";
            m_spinner = false;
            showErrorAlert(QStringLiteral("Please check your internet connection"));
        }
    });
    emit requestStarted(QStringLiteral("check.txt"));
    m_checker->check();
}

void Startup::loadConfig() {
    const int attempt = m_attempt;
    emit requestStarted(QStringLiteral("chat02.xml"));
    QNetworkReply* reply = m_network->get(
        WebRequest::plain(WebRequest::withRandomQuery(hostUrl(QStringLiteral("chat02.xml")))));
    WebAnswer::limit(reply, maxStartupAnswerBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, attempt] {
        // Comes before the attempt check so that an outdated reply is released too; it stays
        // readable below because the deletion waits for the event loop.
        reply->deleteLater();
        if (!isCurrent(attempt)) {
            return;
        }
        const WebAnswer answer = WebAnswer::read(reply);
        if (!answer.body) {
            qCWarning(lcStartup) << "configuration:" << answer.error;
            configError();
            return;
        }
        configLoaded(*answer.body);
    });
}

void Startup::loadList(const QString& file, void (Startup::*loaded)(const QByteArray&),
                       void (Startup::*failed)()) {
    emit requestStarted(file);
    QNetworkReply* reply =
        m_network->get(WebRequest::plain(WebRequest::withRandomQuery(hostUrl(file))));
    WebAnswer::limit(reply, maxStartupAnswerBytes);
    // No attempt number is kept here. If the configuration fails after a good probe, a retry
    // requests the lists again, so their ready signals can be emitted more than once.
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, loaded, failed] {
        reply->deleteLater();
        const WebAnswer answer = WebAnswer::read(reply);
        if (!answer.body) {
            qCInfo(lcStartup) << file << "failed, using the built-in list:" << answer.error;
            (this->*failed)();
        } else {
            (this->*loaded)(*answer.body);
        }
    });
}

void Startup::configLoaded(const QByteArray& text) {
    QString error;
    std::optional<RemoteConfig> config = RemoteConfig::parse(text, &error);
    if (!config) {
        // Not a document at all: the same way out as a failed download.
        qCWarning(lcStartup) << "configuration is not XML:" << error;
        configError();
        return;
    }
    // Receivers get the values before the state changes, so anything reacting to Configured can
    // already use them.
    emit configurationLoaded(*config);
    m_configured = true;
    // Has to come before the next call, which does nothing in any other state.
    setState(State::Configured);
    finishStartupWhenReady();
}

void Startup::configError() {
    showErrorAlert(QStringLiteral("XML Error, try again"));
}

void Startup::badWordsLoaded(const QByteArray& text) {
    emit badWordsReady(WordLists::split(text));
}

void Startup::badWordsError() {
    emit badWordsReady(WordLists::builtinBadWords());
}

void Startup::countryCodesLoaded(const QByteArray& text) {
    emit countryCodesReady(WordLists::split(text));
}

void Startup::countryCodesError() {
    emit countryCodesReady(WordLists::builtinCountryCodes());
}

void Startup::loadLanguage() {
    // The file is the app's own, but it arrives like any other answer: on a
    // later turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        // A failed load is passed on as nullopt and still counts as loaded below, so start-up
        // continues with empty texts instead of waiting for good.
        emit languageLoaded(Language::load(m_lang, m_settings.website, m_settings.contactEmail));
        m_languageLoaded = true;
        finishStartupWhenReady();
    });
}

// The agreement and every screen need the texts, so start-up goes on only
// once both the configuration and the language are in, in either order.
void Startup::finishStartupWhenReady() {
    // Whichever of the two arrives first returns here and the second one goes on. The state test
    // covers a new attempt begun after an earlier success: m_configured is still true then, but
    // the state is Attempting.
    if (!m_configured || !m_languageLoaded || m_state != State::Configured) {
        return;
    }
    if (!agreement) {
        agreeAlert();
        return;
    }
    openLogin();
}

void Startup::openLogin() {
    // Directly connected receivers run while the state is still the old one; Started is announced
    // after they have finished.
    emit readyForLogin();
    setState(State::Started);
}

void Startup::showErrorAlert(const QString& errMsg) {
    // Stored first, so a listener to stateChanged reads the new message.
    m_errorMessage = errMsg;
    setState(State::Failed);
}

void Startup::agreeAlert() {
    setState(State::Agreement);
}

void Startup::tryAgain() {
    // A second press finds the state already at Attempting and does not start another probe.
    if (m_state == State::Failed) {
        checkInternetConn();
    }
}

void Startup::agree() {
    // Guards against a repeated press, which would otherwise emit readyForLogin twice.
    if (m_state != State::Agreement) {
        return;
    }
    // The constructor reads this value on the next run, which then skips the question.
    m_profiles.update([](Profile& p) { p.agreement = true; });
    agreement = true;
    openLogin();
}

void Startup::decline() {
    if (m_state != State::Agreement) {
        return;
    }
    // A stored false reads like no answer at all, so the next run asks again. In this run agree()
    // has no effect once the state is Declined.
    m_profiles.update([](Profile& p) { p.agreement = false; });
    setState(State::Declined);
}
