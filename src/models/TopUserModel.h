#pragma once

#include "TopUserRow.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The top users list: rows in the order given, each with what the
// TopUserRenderer row shows. A new list replaces the old one whole. Names
// are plain text: the view must show them with Text.PlainText.
class TopUserModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the top users screen")

public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        LikesRole,
        GenderRole,
        PicurlRole,
        GenderIconRole,
        NameColorRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<TopUserRow> rows);
    const QList<TopUserRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString genderIcon(const TopUserRow& row);
    static QColor nameColor(const TopUserRow& row);

private:
    QList<TopUserRow> m_rows;
};
