#pragma once

#include "DiffListModel.h"
#include "RoomRow.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// The rooms list model: the row's fields and its look, which changes for a
// busy room. Room names are plain text: the view must show the label with
// Text.PlainText.
class RoomsModel : public DiffListModel<RoomRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the rooms list")

public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        IconRole,
        IconOpacityRole,
        LabelColorRole,
    };
    Q_ENUM(Role)

    static constexpr qint64 busyFrom = 300;

    using DiffListModel<RoomRow>::DiffListModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    static bool isBusy(const RoomRow& row) { return row.roomUsers >= busyFrom; }
};
