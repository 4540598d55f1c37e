/*
 * Decides how each user row looks: name colour, gender icon and its opacity, likes badge and flag.
 * data takes the row by index and passes it to static helpers that depend on that row alone. They
 * share the two registered-gender tests below, so a user who is not registered is drawn neutrally
 * whatever gender the row states. The flag also needs m_showFlags, fixed at construction.
 */
#include "UsersModel.h"

namespace {

// Spelled out because QChar::isLetter also accepts letters outside a to z, which flagPath has to
// refuse.
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool registeredWoman(const UserRow& row) {
    return row.userReg && row.gender == u"female";
}

bool registeredMan(const UserRow& row) {
    return row.userReg && row.gender == u"male";
}

} // namespace

UsersModel::UsersModel(bool showFlags, QObject* parent)
    : DiffListModel<UserRow>(parent)
    , m_showFlags(showFlags) {}

QString UsersModel::flagPath(const QString& countryCode) {
    // The size test comes first so that both index reads are in range. "BR" gives
    // assets/flags/br.png; "b/", "../" and an empty code give an empty path.
    if (countryCode.size() != 2 || !isAsciiLetter(countryCode[0]) ||
        !isAsciiLetter(countryCode[1])) {
        return {};
    }
    return QStringLiteral("assets/flags/") + countryCode.toLower() + QStringLiteral(".png");
}

QString UsersModel::genderIcon(const UserRow& row) {
    // An unregistered woman falls to the male icon too; the opacity of 0.5 and the grey name then
    // mark the row as neutral.
    return registeredWoman(row) ? QStringLiteral("femaleIconTexture")
                                : QStringLiteral("maleIconTexture");
}

double UsersModel::genderIconOpacity(const UserRow& row) {
    return registeredWoman(row) || registeredMan(row) ? 0.9 : 0.5;
}

QColor UsersModel::nameColor(const UserRow& row) {
    if (registeredMan(row)) {
        return QColor(0x256E9E);
    }
    if (registeredWoman(row)) {
        return QColor(0xE63558);
    }
    return QColor(0xB0B0B0);
}

bool UsersModel::likesVisible(const UserRow& row) {
    // A registered user with 50 likes has the badge, one with 49 has not, and an unregistered one
    // has none even with 500.
    return row.userReg && row.likes >= likesBadgeFrom;
}

QVariant UsersModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const UserRow& row = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case LiveIconVisibleRole:
        return row.streaming;
    case LikesRole:
        return row.likes;
    case GenderIconRole:
        return genderIcon(row);
    case GenderIconOpacityRole:
        return genderIconOpacity(row);
    case NameColorRole:
        return nameColor(row);
    case LikesVisibleRole:
        return likesVisible(row);
    case FlagSourceRole:
        // FlagShownRole stays true for a code that gives an empty path, so the view can tell a
        // missing image from flags turned off.
        return m_showFlags ? flagPath(row.countryCode) : QString();
    case FlagShownRole:
        return m_showFlags;
    default:
        return {};
    }
}

QHash<int, QByteArray> UsersModel::roleNames() const {
    return {
        {LabelRole, "label"},
        {LikesRole, "likes"},
        {LiveIconVisibleRole, "liveIconVisible"},
        {GenderIconRole, "genderIcon"},
        {GenderIconOpacityRole, "genderIconOpacity"},
        {NameColorRole, "nameColor"},
        {LikesVisibleRole, "likesVisible"},
        {FlagSourceRole, "flagSource"},
        {FlagShownRole, "flagShown"},
    };
}
