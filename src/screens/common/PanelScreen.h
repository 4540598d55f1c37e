#pragma once

#include "ScreenController.h"

#include <QString>

// A screen pushed over the home screen (or over the settings screen): a
// header with its title and a back arrow, which pops it with "complete".
class PanelScreen : public ScreenController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    using ScreenController::ScreenController;

    QString title() const { return m_title; }
    // The back arrow.
    Q_INVOKABLE virtual void back();

signals:
    void titleChanged();

protected:
    void setTitle(const QString& title);

private:
    QString m_title;
};
