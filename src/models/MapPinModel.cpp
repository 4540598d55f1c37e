/*
 * Keeps the map's entries as a flat list and serves them to a view field by field. A new list goes
 * in whole through a model reset, after which the view asks rowCount for the size and data for the
 * roles it shows. The pin image is not stored: data works it out from the entry's gender on each
 * request.
 */
#include "MapPinModel.h"

void MapPinModel::setEntries(QList<MapEntry> entries) {
    beginResetModel();
    // Must stay between begin and end: the reset makes views drop their old indexes, which may not
    // fit the new list.
    m_entries = std::move(entries);
    endResetModel();
}

QString MapPinModel::pinImage(const MapEntry& entry) {
    if (entry.gender == QLatin1String("male")) {
        return QStringLiteral("assets/images/pin_male.png");
    }
    if (entry.gender == QLatin1String("female")) {
        return QStringLiteral("assets/images/pin_female.png");
    }
    return {};
}

int MapPinModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant MapPinModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const MapEntry& entry = m_entries.at(index.row());
    switch (role) {
    case MarkerIdRole:
        return entry.id;
    case UsernameRole:
        return entry.username;
    case LatitudeRole:
        return entry.latitude;
    case LongitudeRole:
        return entry.longitude;
    case PicurlRole:
        return entry.picurl;
    case PinImageRole:
        return pinImage(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> MapPinModel::roleNames() const {
    return {
        {MarkerIdRole, "markerId"},   {UsernameRole, "username"}, {LatitudeRole, "latitude"},
        {LongitudeRole, "longitude"}, {PicurlRole, "picurl"},     {PinImageRole, "pinImage"},
    };
}
