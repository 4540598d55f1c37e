/*
 * Turns a room row into what the list shows: its label, and an icon, opacity and colour that hang
 * on the one isBusy test and so change together.
 */
#include "RoomsModel.h"

QVariant RoomsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const RoomRow& row = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case IconRole:
        // With busyFrom at 300, a room of 300 users is hot and fully opaque, one of 299 gray and
        // at 0.5.
        return isBusy(row) ? QStringLiteral("hotIconTexture") : QStringLiteral("grayIconTexture");
    case IconOpacityRole:
        return isBusy(row) ? 1.0 : 0.5;
    case LabelColorRole:
        return isBusy(row) ? QColor(0x0022FF) : QColor(0x646464);
    default:
        return {};
    }
}

QHash<int, QByteArray> RoomsModel::roleNames() const {
    return {
        {LabelRole, "label"},
        {IconRole, "icon"},
        {IconOpacityRole, "iconOpacity"},
        {LabelColorRole, "labelColor"},
    };
}
