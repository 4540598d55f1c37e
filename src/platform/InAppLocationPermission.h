#pragma once

#include "LocationPermission.h"

#include <QtQml/qqmlregistration.h>

// Desktop: the app asks in a prompt of its own (the view shows it while
// `pending` is set and calls answer()). A grant holds for the rest of the
// run, so the prompt appears once; after a refusal the next request asks
// again, as a phone asks again until the user stops it.
class InAppLocationPermission : public LocationPermission {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(bool pending READ isPending NOTIFY pendingChanged)

public:
    using LocationPermission::LocationPermission;
    QString status() const override { return m_status; }
    void request() override;
    Q_INVOKABLE void answer(bool allow);

    bool isPending() const { return m_pending; }

signals:
    void pendingChanged();

private:
    QString m_status = QString::fromLatin1(prompt);
    bool m_pending = false;
};
