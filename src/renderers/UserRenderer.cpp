/*
 * Turns user rows into what a user list shows. Rows come from the DiffListModel base; data()
 * returns their fields as stored, or passes the row to small helpers that derive the icon,
 * colours, badge and flag. The helpers keep no state, so a replaced row needs no cache refreshed:
 * the base's dataChanged names no roles, and views read all of them again.
 */
#include "UserRenderer.h"

namespace {

// ASCII only, where QChar::isLetter() would also let letters of other alphabets into a flag's file
// name.
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool registeredWoman(const UserRow& row) {
    return row.userReg && row.gender == u"female";
}

bool registeredMan(const UserRow& row) {
    return row.userReg && row.gender == u"male";
}

// Unwraps the value by the type it holds at run time. Null, undefined, objects and the like become
// an invalid QVariant, which QML sees as undefined rather than false.
QVariant toVariant(const rtmp::AmfValue& value) {
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isNumber()) {
        return value.toNumber();
    }
    if (value.isString()) {
        return value.toString();
    }
    return {};
}

} // namespace

UserRenderer::UserRenderer(bool showFlags, QObject* parent)
    : DiffListModel<UserRow>(parent)
    , m_showFlags(showFlags) {}

QString UserRenderer::flagPath(const QString& countryCode) {
    // The size is tested first, which keeps both subscripts in range. "US" gives
    // assets/flags/us.png; "USA", "U1" and an empty code give an empty path.
    if (countryCode.size() != 2 || !isAsciiLetter(countryCode[0]) ||
        !isAsciiLetter(countryCode[1])) {
        return {};
    }
    return QStringLiteral("assets/flags/") + countryCode.toLower() + QStringLiteral(".png");
}

// Everyone but a registered woman gets the male icon, even an unregistered row whose gender is
// "female"; genderIconOpacity() then fades it to 0.5.
QString UserRenderer::genderIcon(const UserRow& row) {
    return registeredWoman(row) ? QStringLiteral("femaleIconTexture")
                                : QStringLiteral("maleIconTexture");
}

double UserRenderer::genderIconOpacity(const UserRow& row) {
    return registeredWoman(row) || registeredMan(row) ? 0.9 : 0.5;
}

QColor UserRenderer::nameColor(const UserRow& row) {
    if (registeredMan(row)) {
        return QColor(0x256E9E);
    }
    if (registeredWoman(row)) {
        return QColor(0xE63558);
    }
    return QColor(0xB0B0B0);
}

// The threshold itself counts, and an unregistered row shows no badge however many likes it has.
bool UserRenderer::likesVisible(const UserRow& row) {
    return row.userReg && row.likes >= likesBadgeFrom;
}

QVariant UserRenderer::data(const QModelIndex& index, int role) const {
    // Rejects invalid, foreign and out-of-range indexes before at() is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const UserRow& row = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case GenderRole:
        return row.gender;
    case StreamingRole:
    case LiveIconVisibleRole:
        return row.streaming;
    case SafeCamRole:
        return row.safeCam;
    case PaisRole:
        return row.pais;
    case CountryCodeRole:
        return row.countryCode;
    case MobileUserRole:
        return toVariant(row.mobileUser);
    case UserPicRole:
        return row.userPIC;
    case IsVipRole:
        return toVariant(row.isVIP);
    case UserSortRole:
        return row.userSort;
    case GenderSortRole:
        return row.genderSort;
    case GuestUserRole:
        return toVariant(row.guestUser);
    case UserRegRole:
        return row.userReg;
    case DeviceIdRole:
        return row.deviceID;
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
        // With flags off the result is the same empty string as for a malformed code, so a
        // delegate has one case to handle.
        return m_showFlags ? flagPath(row.countryCode) : QString();
    default:
        return {};
    }
}

// Replaces the default names instead of adding to them, so QML reaches the label as "label" and
// not as "display". A role handled in data() needs an entry here before a delegate can name it.
QHash<int, QByteArray> UserRenderer::roleNames() const {
    return {
        {LabelRole, "label"},
        {GenderRole, "gender"},
        {StreamingRole, "streaming"},
        {SafeCamRole, "safeCam"},
        {PaisRole, "pais"},
        {CountryCodeRole, "countryCode"},
        {MobileUserRole, "mobileUser"},
        {UserPicRole, "userPIC"},
        {IsVipRole, "isVIP"},
        {UserSortRole, "userSort"},
        {GenderSortRole, "genderSort"},
        {GuestUserRole, "guestUser"},
        {UserRegRole, "userReg"},
        {DeviceIdRole, "deviceID"},
        {LikesRole, "likes"},
        {LiveIconVisibleRole, "liveIconVisible"},
        {GenderIconRole, "genderIcon"},
        {GenderIconOpacityRole, "genderIconOpacity"},
        {NameColorRole, "nameColor"},
        {LikesVisibleRole, "likesVisible"},
        {FlagSourceRole, "flagSource"},
    };
}
