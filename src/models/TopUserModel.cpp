/*
 * Holds the top users as a flat list and derives each row's icon and name colour from its gender.
 * setRows replaces the list inside a model reset; after it, a view reads the rows through rowCount
 * and data. The two derived roles are computed on request by static helpers, so nothing has to be
 * kept in step with the rows.
 */
#include "TopUserModel.h"

void TopUserModel::setRows(QList<TopUserRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TopUserModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString TopUserModel::genderIcon(const TopUserRow& row) {
    // There are just two icons, so an empty or unknown gender gets the male one, while nameColor
    // gives that same row its third colour.
    return row.gender == QLatin1String("female") ? QStringLiteral("femaleIconTexture")
                                                 : QStringLiteral("maleIconTexture");
}

QColor TopUserModel::nameColor(const TopUserRow& row) {
    if (row.gender == QLatin1String("female")) {
        return QColor(0xE63558);
    }
    if (row.gender == QLatin1String("male")) {
        return QColor(0x256E9E);
    }
    return QColor(0xBB3553);
}

QVariant TopUserModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const TopUserRow& row = m_rows.at(index.row());
    switch (role) {
    case LabelRole:
        return row.label;
    case LikesRole:
        return row.likes;
    case GenderRole:
        return row.gender;
    case PicurlRole:
        return row.picurl;
    case GenderIconRole:
        return genderIcon(row);
    case NameColorRole:
        return nameColor(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> TopUserModel::roleNames() const {
    return {
        {LabelRole, "label"},   {LikesRole, "likes"},           {GenderRole, "gender"},
        {PicurlRole, "picurl"}, {GenderIconRole, "genderIcon"}, {NameColorRole, "nameColor"},
    };
}
