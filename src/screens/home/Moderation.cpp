/*
 * Turns the report, ignore and like actions into server calls, toasts and signals, and counts the
 * reports and likes that arrive for this user. Each pop-up is plain state: a non-empty
 * m_reportName is the open report question, m_authorShown the open author pop-up, and the methods
 * that answer a pop-up do nothing while it is closed. The flag, the ignored device IDs and the
 * likes are kept in Main, so they are not lost with this object.
 */
#include "Moderation.h"

#include "ChatWire.h"
#include "Main.h"
#include "ProfileManager.h"
#include "UserPicture.h"
#include "UserUpdate.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcModeration, "brizzolan.home.moderation")

namespace toServer = wire::toServer;

namespace {
const QString heart = QStringLiteral("\u2764");
}

Moderation::Moderation(Main* main, RemoteCall remoteCall, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_remoteCall(std::move(remoteCall)) {}

void Moderation::reportConfirm(const QString& userName) {
    if (userName.isEmpty() || userName == m_reportName) {
        return;
    }
    m_reportName = userName;
    emit reportChanged();
}

void Moderation::confirmReport() {
    if (m_reportName.isEmpty()) {
        return;
    }
    // The name is taken out before the first signal, so a second confirm arriving meanwhile finds
    // no open question and sends no second flagThis.
    const QString name = std::exchange(m_reportName, QString());
    emit playerMustClose();
    m_main->toast(name + QStringLiteral(" has been reported"));
    if (m_remoteCall) {
        m_remoteCall(QString::fromLatin1(toServer::flagThis), {name});
    }
    emit reportChanged();
}

void Moderation::cancelReport() {
    if (m_reportName.isEmpty()) {
        return;
    }
    m_reportName.clear();
    emit reportChanged();
}

// Below the limit a reporter counts once, however often they report. The limit is tested before
// the new name is added: with maxReports at 2, reports by two users fill the list and the next
// report flags, whoever sends it.
void Moderation::flaggedMe(const QString& fromWho) {
    if (m_main->isFlagged) {
        return;
    }
    if (fromWho == QLatin1String(serverReporter)) {
        setFlagged(true);
        return;
    }
    // A configuration without the key gives 0: the first report flags.
    if (double(m_flaggedNumber.size()) >= m_main->maxReports) {
        setFlagged(false);
        return;
    }
    if (!m_flaggedNumber.contains(fromWho)) {
        m_flaggedNumber.append(fromWho);
    }
}

// Both kinds set the flag in Main and stop the broadcast; only the lasting one is also written to
// the profile.
void Moderation::setFlagged(bool forGood) {
    m_main->isFlagged = true;
    if (forGood) {
        m_main->services().profiles->update([](Profile& p) { p.isFlagged = true; });
    }
    qCInfo(lcModeration) << "flagged" << (forGood ? "for good" : "for this run");
    emit broadcastMustStop();
}

void Moderation::showIgnorePopUp(const QString& fromWho, const QString& deviceID,
                                 const QString& picURL) {
    m_authorName = fromWho;
    m_authorDeviceID = deviceID;
    m_authorPicURL = picURL;
    m_authorShown = true;
    emit authorChanged();
}

// The ignore list holds device IDs, while the server is told the name. An author already on the
// list causes no second call or confirmation. Closing comes last because it clears the name used
// here.
void Moderation::ignoreAuthor() {
    if (!m_authorShown) {
        return;
    }
    if (!m_main->ignoredPPL.contains(m_authorDeviceID)) {
        m_main->ignoredPPL.append(m_authorDeviceID);
        if (m_remoteCall) {
            m_remoteCall(QString::fromLatin1(toServer::IgnoUser), {m_authorName});
        }
        emit ignoreConfirmed(m_authorName);
    }
    closeAuthorPopUp();
}

void Moderation::sendPMToAuthor() {
    if (m_authorShown) {
        emit privateMessageAsked(m_authorName);
    }
}

void Moderation::closeAuthorPopUp() {
    if (!m_authorShown) {
        return;
    }
    m_authorShown = false;
    m_authorName.clear();
    m_authorDeviceID.clear();
    m_authorPicURL.clear();
    emit authorChanged();
}

// The heart answers each tap, but myLikes lets a name go to the server only once.
void Moderation::like(const QString& userName) {
    m_main->toast(heart);
    if (userName.isEmpty() || m_main->myLikes.contains(userName)) {
        return;
    }
    if (m_remoteCall) {
        m_remoteCall(QString::fromLatin1(toServer::likeUser), {userName});
    }
    m_main->myLikes.append(userName);
}

// A missing like count starts at 0. With phpCallNumber at 5, four likes only raise updateEvery5;
// the fifth sends the total and starts the round again.
void Moderation::likeMe(const QString& whoDid) {
    m_main->myNCObject.likes = m_main->myNCObject.likes.value_or(0) + 1;
    m_main->updateEvery5 += 1;
    if (m_main->updateEvery5 >= m_main->phpCallNumber) {
        // The web host keeps the count for the top users lists; a failure
        // waits for the next round of likes.
        UserUpdate::send(m_main->services().network, m_main->regPHP, m_main->myNCObject);
        if (m_remoteCall) {
            m_remoteCall(QString::fromLatin1(toServer::updateLikes), {*m_main->myNCObject.likes});
        }
        m_main->updateEvery5 = 0;
    }
    // Counted in the background too; only the notice waits for nobody.
    if (!m_main->APPisIdle) {
        m_main->toast(whoDid + QStringLiteral(" ") + heart);
    }
}

QString Moderation::reportTitle() const {
    return m_reportName.isEmpty() ? QString() : QStringLiteral("Report ") + m_reportName;
}

QUrl Moderation::authorPicture() const {
    return m_authorShown ? UserPicture::source(m_authorPicURL) : QUrl();
}
