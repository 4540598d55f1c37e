#pragma once

#include "PanelScreen.h"

#include <QColor>
#include <QVariantList>

#include <array>

// The user's own screen: the picture block and like count, four
// preferences, the chat text colour, sharing, the top users and map
// screens, and the way back to the login screen. The switches start from
// the stored profile and reach it only through the back arrow or save; a
// colour is stored the moment it is picked.
class SettingsScreen : public PanelScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int likes READ likes NOTIFY screenChanged)
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY screenChanged)
    Q_PROPERTY(QString logOutLabel READ logOutLabel NOTIFY screenChanged)
    Q_PROPERTY(QVariantList palette READ palette CONSTANT)
    // The colour of the user's chat text.
    Q_PROPERTY(QColor textColor READ textColor NOTIFY textColorChanged)
    Q_PROPERTY(bool colorPickerOpen READ isColorPickerOpen NOTIFY colorPickerOpenChanged)
    Q_PROPERTY(bool acceptPrivateMessages MEMBER m_acceptPrivateMessages NOTIFY switchesChanged)
    Q_PROPERTY(bool acceptCalls MEMBER m_acceptCalls NOTIFY switchesChanged)
    Q_PROPERTY(bool soundsOn MEMBER m_soundsOn NOTIFY switchesChanged)
    Q_PROPERTY(bool showFlags MEMBER m_showFlags NOTIFY switchesChanged)

public:
    // The text colours on offer, in the picker's order.
    static const std::array<quint32, 50> colors_list;

    using PanelScreen::PanelScreen;
    void initialize() override;

    int likes() const;
    bool isSignedIn() const;
    QString logOutLabel() const;
    QVariantList palette() const;
    QColor textColor() const;
    bool isColorPickerOpen() const { return m_colorPickerOpen; }

    // The back arrow saves as the save button does.
    void back() override { saveProfile(); }
    Q_INVOKABLE void saveProfile();
    Q_INVOKABLE void goLikes();
    Q_INVOKABLE void goMap();
    Q_INVOKABLE void share() const;
    // Signed-in users only.
    Q_INVOKABLE void openColorPicker();
    Q_INVOKABLE void closeColorPicker();
    // A swatch of the picker, by its place in colors_list.
    Q_INVOKABLE void pickColor(int index);
    void saveColor(quint32 color);
    Q_INVOKABLE void logOut();

signals:
    void screenChanged();
    void switchesChanged();
    void colorPickerOpenChanged();
    void textColorChanged();
    // Every way out, before the screen goes.
    void leaving();

private:
    void loadProfile();
    void playSound(const QString& path) const;

    bool m_acceptPrivateMessages = false;
    bool m_acceptCalls = false;
    bool m_soundsOn = false;
    bool m_showFlags = false;
    bool m_colorPickerOpen = false;
};
