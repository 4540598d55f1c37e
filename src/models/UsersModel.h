#pragma once

#include "DiffListModel.h"
#include "UserRow.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// The users list model: the row's fields, and what each row looks like
// (icons, opacity, colours, like badge, flag image), so that the view only
// places what it is given. Names are plain text: the view must show them
// with Text.PlainText, never as rich text.
class UsersModel : public DiffListModel<UserRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the users list")

public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        LikesRole,
        LiveIconVisibleRole,
        GenderIconRole,
        GenderIconOpacityRole,
        NameColorRole,
        LikesVisibleRole,
        FlagSourceRole,
        // Whether the row has a flag's place, even for a flag that fails.
        FlagShownRole,
    };
    Q_ENUM(Role)

    static constexpr qint64 likesBadgeFrom = 50;

    // showFlags is the local profile's preference, read once when the view
    // is built.
    explicit UsersModel(bool showFlags, QObject* parent = nullptr);

    bool showFlags() const { return m_showFlags; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The flag image of a country code, or empty when the code is not two
    // letters: the code comes from other users and must not pick any other file.
    static QString flagPath(const QString& countryCode);
    static QString genderIcon(const UserRow& row);
    static double genderIconOpacity(const UserRow& row);
    static QColor nameColor(const UserRow& row);
    static bool likesVisible(const UserRow& row);

private:
    bool m_showFlags;
};
