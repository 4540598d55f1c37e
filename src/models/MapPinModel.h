#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One entry of the map of recently located users.
struct MapEntry {
    QString id;
    QString username;
    double latitude = 0;
    double longitude = 0;
    QString picurl;
    QString gender;

    bool operator==(const MapEntry&) const = default;
};

// The pins of the user map in the order they are laid on it, each later
// pin above the ones before. An entry of neither gender has no pin image
// and shows nothing. Names are plain text.
class MapPinModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the user map")

public:
    enum Role {
        MarkerIdRole = Qt::UserRole + 1,
        UsernameRole,
        LatitudeRole,
        LongitudeRole,
        PicurlRole,
        PinImageRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<MapEntry> entries);
    const QList<MapEntry>& entries() const { return m_entries; }

    // The male or female pin, as a shipped file's path; empty for any
    // other gender.
    static QString pinImage(const MapEntry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<MapEntry> m_entries;
};
