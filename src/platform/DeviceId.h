#pragma once

#include <QString>

// The device identifier. On the desktop there is no platform id meant for
// apps, so a random one is made at the first start and kept in the app's
// data directory; reading the machine's own id would leak it to every peer.
class DeviceId {
public:
    virtual ~DeviceId() = default;
    virtual QString id() const = 0;
};

class StoredDeviceId : public DeviceId {
public:
    explicit StoredDeviceId(const QString& dataDir);
    QString id() const override { return m_id; }

private:
    QString m_id;
};

class FixedDeviceId : public DeviceId {
public:
    explicit FixedDeviceId(const QString& id)
        : m_id(id) {}
    QString id() const override { return m_id; }

private:
    QString m_id;
};
