#pragma once

#include "CameraPermission.h"

#include <QtQml/qqmlregistration.h>

// Desktop: the app asks in a prompt of its own (the view shows it while
// `pending` is set and calls answer()). A grant holds for the rest of the
// run; after a refusal the next request asks again.
class InAppCameraPermission : public CameraPermission {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(bool pending READ isPending NOTIFY pendingChanged)

public:
    using CameraPermission::CameraPermission;
    QString status() const override;
    void request() override;
    Q_INVOKABLE void answer(bool allow);

    bool isPending() const { return m_pending; }

signals:
    void pendingChanged();

private:
    bool m_granted = false;
    bool m_pending = false;
};
