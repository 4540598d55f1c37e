#pragma once

#include "PanelScreen.h"
#include "PicturePopup.h"
#include "TopUserModel.h"

#include <QColor>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

struct WebAnswer;

// The most-liked users, girls first and boys on the gender switch, in the
// order the web host lists them; choosing a row opens the user's picture.
class LikesScreen : public PanelScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TopUserModel* topUsers READ topUsers CONSTANT)
    Q_PROPERTY(PicturePopup* popup READ popup CONSTANT)
    // The boys' list is (being) shown; the switch then offers the girls.
    Q_PROPERTY(bool showingBoys READ isShowingBoys NOTIFY listChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY listChanged)
    Q_PROPERTY(QColor spinnerColor READ spinnerColor NOTIFY listChanged)
    // The chosen row, -1 for none; choosing it again opens nothing.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)

public:
    // English in every language.
    static constexpr const char* titleText = "TOP 100";
    static constexpr int delayStartMs = 800;
    static constexpr quint32 girlsColor = 0xFF9CB0;
    static constexpr quint32 boysColor = 0x5BB4FF;
    static constexpr qint64 maxAnswerBytes = 32 * 1024 * 1024;

    explicit LikesScreen(QObject* parent = nullptr);
    void initialize() override;

    // The gender switch.
    Q_INVOKABLE void switchGender();
    // A row was chosen in the list.
    Q_INVOKABLE void listHandler(int row);

    TopUserModel* topUsers() { return &m_topUsers; }
    PicturePopup* popup() { return &m_popup; }
    bool isShowingBoys() const { return m_boys; }
    bool isLoading() const { return m_request != nullptr; }
    QColor spinnerColor() const { return QColor(m_boys ? boysColor : girlsColor); }
    int selectedRow() const { return m_selectedRow; }

signals:
    void listChanged();
    void selectedRowChanged();

private:
    void loadList();
    void onAnswer(const WebAnswer& answer);
    void setSelectedRow(int row);

    TopUserModel m_topUsers;
    PicturePopup m_popup;
    QTimer m_delayStart;
    QPointer<QNetworkReply> m_request;
    bool m_boys = false;
    int m_selectedRow = -1;
};
