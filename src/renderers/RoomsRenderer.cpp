/*
 * Answers a view's queries about the room rows: data() looks up the row and returns either a
 * stored field or a look worked out from isBusy(), and roleNames() gives the names delegates read
 * those roles by. The look is computed on each query, so nothing has to be kept in step with the
 * row.
 */
#include "RoomsRenderer.h"

QVariant RoomsRenderer::data(const QModelIndex& index, int role) const {
    // Turns away rows past the end as well as invalid indexes, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const RoomRow& row = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case DataRole:
        return row.data;
    case NombreRole:
        return row.nombre;
    case SortedRole:
        return row.sorted;
    case RoomUsersRole:
        return row.roomUsers;
    case IconRole:
        return isBusy(row) ? QStringLiteral("hotIconTexture") : QStringLiteral("grayIconTexture");
    case IconOpacityRole:
        return isBusy(row) ? 1.0 : 0.5;
    case LabelColorRole:
        return isBusy(row) ? QColor(0x0022FF) : QColor(0x646464);
    default:
        return {};
    }
}

QHash<int, QByteArray> RoomsRenderer::roleNames() const {
    // The row's "data" field is exposed as "roomID": a delegate is an Item,
    // whose own "data" property a role of that name would hide.
    return {
        {LabelRole, "label"},
        {DataRole, "roomID"},
        {NombreRole, "nombre"},
        {SortedRole, "sorted"},
        {RoomUsersRole, "roomUsers"},
        {IconRole, "icon"},
        {IconOpacityRole, "iconOpacity"},
        {LabelColorRole, "labelColor"},
    };
}
