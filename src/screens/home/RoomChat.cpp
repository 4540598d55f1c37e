/*
 * Runs the room chat between the input field, the server and the shown list. Typed text is
 * lower-cased, checked for a repeat and for bad words, then either sent or shown to the sender
 * alone. Room and server messages are built by ChatLines, handed to updateChat and cached;
 * updateChat collects lines in m_pending while the chat tab is up, and showPending moves them to
 * the model, on the view's next frame if there is a view. createChat rebuilds the list from the
 * cache, so a line that was shown but not cached is lost there.
 */
#include "RoomChat.h"

#include "ChatLines.h"
#include "ChatWire.h"
#include "Main.h"
#include "SoundPlayer.h"
#include "WordFilter.h"

#include <QColor>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcRoomChat, "brizzolan.home.chat")

namespace {
// What the field lets through: guests write plain letters and a little
// punctuation; account users anything but the characters of addresses and
// markup tricks.
const QRegularExpression accountInput(QStringLiteral("[^.:/@*+]*"));
const QRegularExpression guestInput(QStringLiteral("[a-zA-Z,!? ]*"));

// The first run of the digits 0 to 9 goes; later runs stay ("a1b2" -> "ab2").
QString withoutFirstDigits(QString text) {
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype start = 0;
    while (start < text.size() && !isDigit(text.at(start))) {
        ++start;
    }
    qsizetype end = start;
    while (end < text.size() && isDigit(text.at(end))) {
        ++end;
    }
    // Without a digit, start and end both equal the size and nothing is removed.
    return text.remove(start, end - start);
}

} // namespace

RoomChat::RoomChat(Main* main, RemoteCall remoteCall, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_remoteCall(std::move(remoteCall))
    , m_cache(main->MESSAGES_CACHE) {
    m_scrollTimer.setSingleShot(true);
    m_scrollTimer.setInterval(SCROLL_DELAY_MS);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { emit scrollToEndRequested(true); });
    connect(&m_model, &ChatModel::goIgnore, this, &RoomChat::ignoreClicked);
    updateInputRules();
}

void RoomChat::createChat() {
    updateInputRules();
    // Pending lines that were cached come back with the cache, so keeping them here would list
    // them twice.
    m_pending.clear();
    m_model.setLines(m_cache.lines());
    m_scrollTimer.start();
    if (!m_chatArea) {
        m_chatArea = true;
        emit chatAreaChanged();
    }
}

void RoomChat::leaveChat() {
    m_scrollTimer.stop();
    m_pending.clear();
    if (m_chatArea) {
        m_chatArea = false;
        emit chatAreaChanged();
    }
}

void RoomChat::sendMessage(const QString& typed) {
    QString text = typed.toLower();
    setInputText(text);
    // A repeat is compared as typed, digits and all, with what was sent.
    if (!text.isEmpty() && text == m_main->lastMSG) {
        // After "hello" was sent, typing "Hello" is lower-cased to the same text and ends here.
        holdBack(text);
        return;
    }
    text = withoutFirstDigits(text);
    if (WordFilter::findBadWord(text, m_main->badWords, WordFilter::chatLookAlikes())) {
        holdBack(text);
        return;
    }
    // Typed "123" is empty by now and is not sent; the field keeps the digits.
    if (text.isEmpty()) {
        return;
    }
    if (m_remoteCall) {
        // The mask drops the alpha byte, so 0xFF3366CC goes out as 0x3366CC.
        m_remoteCall(QString::fromLatin1(wire::toServer::onChatMSG),
                     {text, double(m_main->myColor & 0xFFFFFF)});
    }
    // Set only on this path, so a held-back line does not become the text that repeats are
    // compared with.
    m_main->lastMSG = text;
    setInputText({});
}

void RoomChat::holdBack(const QString& text) {
    // The sender sees the line as if it had gone out; nobody else does.
    updateChat(ChatLines::heldBack(text, m_main->myNCObject.UserName.value_or(QString()),
                                   m_main->myColor,
                                   m_main->myNCObject.myPicURL.value_or(QString())));
    setInputText({});
}

void RoomChat::onChatMSG(const QString& message, const QString& name, quint32 colour,
                         const QString& deviceID, const QString& picURL) {
    // An ignored device's line is not cached either, so it does not turn up when the list is
    // rebuilt.
    if (m_main->ignoredPPL.contains(deviceID)) {
        return;
    }
    const ChatLine line = ChatLines::roomMessage(message, name, colour, deviceID, picURL);
    updateChat(line);
    m_cache.addMessage(line);
}

void RoomChat::serverMSG(const QString& text) {
    const ChatLine line = ChatLines::serverMessage(text);
    updateChat(line);
    m_cache.addMessage(line);
}

void RoomChat::receiveAdminMessage(const QString& text) {
    qCInfo(lcRoomChat).noquote() << "admin message:" << text;
}

void RoomChat::ignoredMe(const QString& name) {
    updateChat(ChatLines::ignoredMe(name));
}

void RoomChat::ignoreConfirmed(const QString& name) {
    updateChat(ChatLines::ignoreConfirmation(name));
}

void RoomChat::updateChat(const ChatLine& line) {
    if (!m_chatArea) {
        return;
    }
    if (line.isPM) {
        m_main->soundPlayer().playSoundFX(QStringLiteral("assets/sounds/pm.mp3"));
    }
    // A view that draws no frames for a while (a window not shown) holds
    // no more than the list would keep of them.
    if (m_pending.size() == ChatModel::MAX_SHOWN) {
        m_pending.removeFirst();
    }
    m_pending.append(line);
    // Reached from a slot of inputWanted(): the showPending() already running will append this
    // line, so starting another would nest.
    if (m_showing) {
        return;
    }
    if (!m_frames) {
        showPending();
        return;
    }
    m_frames->request();
    // If request() led to showPending() before returning, the queue is empty and there is nothing
    // to hold the input for.
    if (!m_pending.isEmpty()) {
        emit inputCanWait(INPUT_HOLD_MS);
    }
}

void RoomChat::showOnFramesOf(NextFrame* frames) {
    // Without this the former frame source would go on triggering showPending().
    if (m_frames) {
        disconnect(m_frames, nullptr, this, nullptr);
    }
    m_frames = frames;
    if (m_frames) {
        connect(m_frames, &NextFrame::reached, this, &RoomChat::showPending);
    }
}

void RoomChat::clearShownList() {
    // Lines still waiting must go too, or the next frame would put them into the emptied list.
    m_pending.clear();
    m_model.clear();
}

void RoomChat::showPending() {
    // The flag is up only while inputWanted() runs, so that lines arriving from it join m_pending
    // and are appended below in one batch.
    m_showing = true;
    emit inputWanted();
    m_showing = false;
    if (m_pending.isEmpty()) {
        return;
    }
    m_model.append(m_pending);
    m_pending.clear();
    // The first batch glides; after that, one 499 ms after the last jumps and one at 500 ms
    // glides.
    const bool glide = !m_sinceShown.isValid() || m_sinceShown.elapsed() >= GLIDE_MS;
    m_sinceShown.start();
    emit scrollToEndRequested(glide);
}

void RoomChat::ignoreClicked(const ChatLine& line) {
    // Own lines, held-back lines and copies of own private messages.
    if (line.fromWho == m_main->myNCObject.UserName.value_or(QString())) {
        return;
    }
    emit ignoreRequested(line.fromWho, line.deviceID, line.picURL);
}

void RoomChat::setInputText(const QString& text) {
    if (text == m_inputText) {
        return;
    }
    m_inputText = text;
    emit inputTextChanged();
}

int RoomChat::inputMaxLength() const {
    return m_main->authUser ? ACCOUNT_MAX_LENGTH : GUEST_MAX_LENGTH;
}

QColor RoomChat::textColor() const {
    // QColor ignores the alpha of a QRgb, so the masked value still gives an opaque colour.
    return QColor(QRgb(m_main->myColor & 0xFFFFFF));
}

double RoomChat::textSize() const {
    return m_main->chatTextSize;
}

QString RoomChat::prompt() const {
    return m_main->text(QStringLiteral("chatPrompt"));
}

void RoomChat::setPlayerOpen(bool open) {
    if (open == m_playerOpen) {
        return;
    }
    m_playerOpen = open;
    emit playerOpenChanged();
}

void RoomChat::updateInputRules() {
    // The signal goes out even if the pattern is the same, because the length limit, colour, size
    // and prompt are read from m_main and announced by it too.
    m_validator.setRegularExpression(m_main->authUser ? accountInput : guestInput);
    emit inputRulesChanged();
}
