/*
 * Copies the stored preferences into members on entry, lets the view change them there, and writes
 * them back in saveProfile(). The text colour skips that copy and goes to Main and the store at
 * once. initialize() must run before a save, or the members' defaults, all off, would be stored.
 * Each way out emits leaving() before it navigates.
 */
#include "SettingsScreen.h"

#include "Main.h"
#include "NavigationEvents.h"
#include "ProfileManager.h"
#include "ShareSheet.h"
#include "SoundPlayer.h"

// clang-format off
const std::array<quint32, 50> SettingsScreen::colors_list = {
    0xFF9933, 0x87B514, 0x008200, 0x00CCCC, 0xFF66FF, 0xB3C6FF, 0x8C9E49, 0x4169E1, 0x666666, 0xDEB887,
    0x708090, 0xFFD9B3, 0xDBA9C6, 0x808000, 0x800000, 0x8B4513, 0xCD853F, 0x0099CC, 0xFFBB29, 0x00BFFF,
    0x990099, 0x4682B4, 0x008B8B, 0xBDB76B, 0xFF8C00, 0x009999, 0xFF7F50, 0xFF4500, 0xEE82EE, 0xFF69B4,
    0xFF1493, 0xDB7093, 0xC71585, 0xCD6EFF, 0xFCA2CF, 0x336699, 0xB3CCFF, 0x999966, 0xE6B800, 0x99CC00,
    0xCC6699, 0x809FFF, 0xE68A00, 0x00CCFF, 0x3399FF, 0x9FDF9F, 0xA3A3C2, 0x008080, 0x0073E6, 0x99CCFF,
};
// clang-format on

void SettingsScreen::initialize() {
    if (!m_main) {
        return;
    }
    m_main->advertising().reloadBanner();
    setTitle(m_main->myNCObject.UserName.value_or(QString()));
    // Fills in the shared record itself, so other readers of it also find 0 rather than an unset
    // count.
    if (!m_main->myNCObject.likes) {
        m_main->myNCObject.likes = 0;
    }
    loadProfile();
    emit screenChanged();
    emit textColorChanged();
}

// A preference never set shows as off, and the next save stores it as an explicit false.
void SettingsScreen::loadProfile() {
    const Profile& profile = m_main->services().profiles->profile();
    m_acceptPrivateMessages = profile.acceptPrivateMessages.value_or(false);
    m_acceptCalls = profile.acceptCalls.value_or(false);
    m_soundsOn = profile.soundsOn.value_or(false);
    m_showFlags = profile.showFlags.value_or(false);
    emit switchesChanged();
}

int SettingsScreen::likes() const {
    return m_main ? int(m_main->myNCObject.likes.value_or(0)) : 0;
}

bool SettingsScreen::isSignedIn() const {
    return m_main && m_main->authUser;
}

// The same button serves both cases: the text says log out when authUser is set, and log in
// otherwise.
QString SettingsScreen::logOutLabel() const {
    if (!m_main) {
        return {};
    }
    return QLatin1Char(' ') +
           m_main->text(m_main->authUser ? QStringLiteral("logOut") : QStringLiteral("login"));
}

// fromRgb() takes the entries as opaque colours: 0xFF9933 becomes red 255, green 153, blue 51.
QVariantList SettingsScreen::palette() const {
    QVariantList colors;
    for (const quint32 color : colors_list) {
        colors.append(QColor::fromRgb(color));
    }
    return colors;
}

QColor SettingsScreen::textColor() const {
    return m_main ? QColor::fromRgb(m_main->myColor) : QColor();
}

void SettingsScreen::saveProfile() {
    if (!m_main) {
        return;
    }
    // Before the store changes: the sound follows the preference the user
    // had until now.
    playSound(QStringLiteral("assets/sounds/save.mp3"));
    m_main->services().profiles->update([this](Profile& p) {
        p.acceptPrivateMessages = m_acceptPrivateMessages;
        p.acceptCalls = m_acceptCalls;
        p.soundsOn = m_soundsOn;
        p.showFlags = m_showFlags;
    });
    emit leaving();
    dispatch(QString::fromLatin1(navigation::complete));
}

// Does not save: switches changed since loading are not written on this way out, nor in goMap().
void SettingsScreen::goLikes() {
    emit leaving();
    dispatch(QString::fromLatin1(navigation::goLikes));
}

void SettingsScreen::goMap() {
    emit leaving();
    dispatch(QString::fromLatin1(navigation::goMap));
}

void SettingsScreen::share() const {
    if (!m_main) {
        return;
    }
    ShareSheet* sheet = m_main->services().shareSheet;
    if (!sheet) {
        return;
    }
    const QString title = m_main->text(QStringLiteral("shareText"));
    sheet->share(title, title + QStringLiteral(" \u2665 ") + m_main->settings().shareLink);
}

void SettingsScreen::openColorPicker() {
    if (!isSignedIn() || m_colorPickerOpen) {
        return;
    }
    playSound(QStringLiteral("assets/sounds/tap.mp3"));
    m_colorPickerOpen = true;
    emit colorPickerOpenChanged();
}

void SettingsScreen::closeColorPicker() {
    if (m_colorPickerOpen) {
        m_colorPickerOpen = false;
        emit colorPickerOpenChanged();
    }
}

// Indexes 0 to 49 are accepted; -1, 50 or a tap after the picker has closed does nothing.
void SettingsScreen::pickColor(int index) {
    if (!m_colorPickerOpen || index < 0 || index >= int(colors_list.size())) {
        return;
    }
    playSound(QStringLiteral("assets/sounds/tap.mp3"));
    saveColor(colors_list[size_t(index)]);
    closeColorPicker();
}

// Main's copy is what textColor() reads, so it is set before the signal; the store keeps the
// colour for later.
void SettingsScreen::saveColor(quint32 color) {
    if (!m_main) {
        return;
    }
    m_main->myColor = color;
    m_main->services().profiles->update([color](Profile& p) { p.myColor = color; });
    emit textColorChanged();
}

// Works by popping the navigator to its root; unsaved switch changes are not written.
void SettingsScreen::logOut() {
    if (!m_main) {
        return;
    }
    emit leaving();
    m_main->myNavigator->popToRoot();
}

// Uses m_main untested: saveProfile() checks it first, and the colour picker only opens with Main
// set.
void SettingsScreen::playSound(const QString& path) const {
    m_main->soundPlayer().playSoundFX(path);
}
