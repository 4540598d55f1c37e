/*
 * Loads one of two top-user lists from the web host and shows it, with a picture popup for the
 * chosen row. initialize arms a one-shot delay that ends in loadList, while switchGender loads at
 * once. m_request doubles as the loading flag, so listChanged follows when it is set or cleared.
 */
#include "LikesScreen.h"

#include "Main.h"
#include "TopUsersAnswer.h"
#include "WebAnswer.h"

#include <QLoggingCategory>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcLikes, "brizzolan.likes")

LikesScreen::LikesScreen(QObject* parent)
    : PanelScreen(parent) {
    m_delayStart.setSingleShot(true);
    m_delayStart.setInterval(delayStartMs);
    connect(&m_delayStart, &QTimer::timeout, this, &LikesScreen::loadList);
}

void LikesScreen::initialize() {
    if (m_main) {
        m_main->advertising().reloadBanner();
    }
    setTitle(QString::fromLatin1(titleText));
    m_popup.setMain(m_main);
    m_delayStart.start();
}

void LikesScreen::switchGender() {
    // A switch during the initial delay would otherwise load the new list twice.
    m_delayStart.stop();
    m_boys = !m_boys;
    // An answer of the list left behind would show the wrong gender.
    if (m_request) {
        // abort() emits finished() itself, so the connections to this screen are cut before it.
        disconnect(m_request, nullptr, this, nullptr);
        m_request->abort();
        m_request->deleteLater();
    }
    m_topUsers.setRows({});
    setSelectedRow(-1);
    loadList();
}

void LikesScreen::listHandler(int row) {
    if (row == m_selectedRow || row < 0 || row >= m_topUsers.rowCount()) {
        return;
    }
    setSelectedRow(row);
    const TopUserRow& chosen = m_topUsers.rows().at(row);
    m_popup.open(chosen.picurl, chosen.label);
}

void LikesScreen::loadList() {
    if (!m_main || !m_main->services().network) {
        return;
    }
    const QUrl url(m_boys ? m_main->topUsersMenPHP : m_main->topUsersPHP);
    m_request = WebAnswer::get(m_main->services().network, url, this, maxAnswerBytes,
                               [this](const WebAnswer& answer) { onAnswer(answer); });
    // Announces the flipped gender too, as switchGender emits nothing for it.
    emit listChanged();
}

void LikesScreen::onAnswer(const WebAnswer& answer) {
    // Cleared first, so that isLoading() is already false when listChanged goes out.
    m_request = nullptr;
    const std::optional<QList<TopUserRow>> rows =
        answer.body ? TopUsersAnswer::parse(*answer.body, m_main->settings().guestPicUrl)
                    : std::nullopt;
    // Without a body the request itself failed; with one, parsing did. Either way the model keeps
    // the rows it had.
    if (!rows) {
        qCInfo(lcLikes).noquote() << "top users failed:"
                                  << (answer.body ? QStringLiteral("not JSON") : answer.error);
        m_main->toast(m_main->text(QStringLiteral("errorLoadingUsers")));
    } else {
        m_topUsers.setRows(*rows);
    }
    // The old index would point into other rows; resetting it also lets the same index open the
    // popup again.
    setSelectedRow(-1);
    emit listChanged();
}

void LikesScreen::setSelectedRow(int row) {
    if (m_selectedRow != row) {
        m_selectedRow = row;
        emit selectedRowChanged();
    }
}
