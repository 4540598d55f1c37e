/*
 * Holds one value in a variant and reads it back through accessors that give a fallback when
 * another type is held. Objects and arrays sit behind shared pointers to const, so changes are
 * made on an AmfObject of one's own, through its member list. That list may be a view of members
 * held in a pool's block, and each change first turns it into a list of its own. Member lookup is
 * a linear search by name.
 */
#include "AmfValue.h"

#include <algorithm>

namespace rtmp {

namespace {
const AmfObject& emptyObject() {
    static const AmfObject object;
    return object;
}

const AmfArray& emptyArray() {
    static const AmfArray array;
    return array;
}

// With duplicate names the first one wins. The pointer leads into the members and is good only
// while they stay in place.
const AmfValue* findMember(std::span<const AmfMember> members, const QString& name) {
    for (const auto& [key, value] : members) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}
} // namespace

AmfValue::AmfValue(bool value)
    : m_value(value) {}
AmfValue::AmfValue(int value)
    : m_value(qint32(value)) {}
AmfValue::AmfValue(double value)
    : m_value(value) {}
AmfValue::AmfValue(const QString& value)
    : m_value(value) {}
AmfValue::AmfValue(QString&& value)
    : m_value(std::move(value)) {}
// Without this overload a string literal would become a bool, since the built-in pointer
// conversion is preferred to one through QString.
AmfValue::AmfValue(const char* value)
    : m_value(QString::fromUtf8(value)) {}
AmfValue::AmfValue(AmfObject value)
    : m_value(std::make_shared<const AmfObject>(std::move(value))) {}
AmfValue::AmfValue(AmfArray value)
    : m_value(std::make_shared<const AmfArray>(std::move(value))) {}

// The pointer must not be null: toObject() dereferences it without a check.
AmfValue::AmfValue(std::shared_ptr<const AmfObject> object)
    : m_value(std::move(object)) {}
AmfValue::AmfValue(std::shared_ptr<const AmfArray> array)
    : m_value(std::move(array)) {}

AmfValue AmfValue::null() {
    AmfValue v;
    v.m_value = Null{};
    return v;
}

AmfValue AmfValue::date(double millisecondsSinceEpoch) {
    AmfValue v;
    v.m_value = Date{millisecondsSinceEpoch};
    return v;
}

AmfValue AmfValue::xml(const QString& text) {
    AmfValue v;
    v.m_value = Xml{text};
    return v;
}

AmfValue AmfValue::byteArray(const QByteArray& bytes) {
    AmfValue v;
    v.m_value = bytes;
    return v;
}

// Relies on Type listing its enumerators in the order of the variant's alternatives: a QString is
// alternative 5 and Type::String is 5. Change both together.
AmfValue::Type AmfValue::type() const {
    return static_cast<Type>(m_value.index());
}

bool AmfValue::toBool(bool fallback) const {
    const bool* b = std::get_if<bool>(&m_value);
    return b ? *b : fallback;
}

// A double is not converted, even a whole one: 5.0 gives the fallback. toNumber() takes both
// kinds.
qint32 AmfValue::toInteger(qint32 fallback) const {
    if (const qint32* i = std::get_if<qint32>(&m_value)) {
        return *i;
    }
    return fallback;
}

double AmfValue::toNumber(double fallback) const {
    if (const qint32* i = std::get_if<qint32>(&m_value)) {
        return *i;
    }
    if (const double* d = std::get_if<double>(&m_value)) {
        return *d;
    }
    return fallback;
}

QString AmfValue::toString(const QString& fallback) const {
    if (const QString* s = std::get_if<QString>(&m_value)) {
        return *s;
    }
    if (const Xml* x = std::get_if<Xml>(&m_value)) {
        return x->text;
    }
    return fallback;
}

QStringView AmfValue::toStringView() const {
    if (const QString* s = std::get_if<QString>(&m_value)) {
        return *s;
    }
    if (const Xml* x = std::get_if<Xml>(&m_value)) {
        return x->text;
    }
    return {};
}

QByteArray AmfValue::toByteArray() const {
    const QByteArray* b = std::get_if<QByteArray>(&m_value);
    return b ? *b : QByteArray();
}

double AmfValue::toDate() const {
    const Date* d = std::get_if<Date>(&m_value);
    return d ? d->ms : 0;
}

const AmfObject& AmfValue::toObject() const {
    const auto* o = std::get_if<std::shared_ptr<const AmfObject>>(&m_value);
    return o ? **o : emptyObject();
}

const AmfArray& AmfValue::toArray() const {
    const auto* a = std::get_if<std::shared_ptr<const AmfArray>>(&m_value);
    return a ? **a : emptyArray();
}

// For an array only the associative part is searched, so "0" does not find the first dense
// element.
AmfValue AmfValue::operator[](const QString& name) const {
    const AmfValue* found = nullptr;
    if (isObject()) {
        found = findMember(toObject().members, name);
    } else if (isArray()) {
        found = findMember(toArray().associative, name);
    }
    return found ? *found : AmfValue();
}

// The types must match first, so integer 1 and double 1.0 differ. Objects and arrays are compared
// by content here, because comparing the variants would compare the pointers' addresses.
bool AmfValue::operator==(const AmfValue& other) const {
    if (m_value.index() != other.m_value.index()) {
        return false;
    }
    if (isObject()) {
        return toObject() == other.toObject();
    }
    if (isArray()) {
        return toArray() == other.toArray();
    }
    return m_value == other.m_value;
}

AmfMembers& AmfMembers::operator=(const AmfMembers& other) {
    if (this != &other) {
        m_own = other.toList();
        m_view = nullptr;
        m_viewSize = 0;
    }
    return *this;
}

AmfMembers& AmfMembers::operator=(AmfMembers&& other) noexcept {
    if (this != &other) {
        // A view's members belong to the block and cannot be moved out, so they are copied; only a
        // list of its own is moved.
        m_own = other.m_view ? other.toList() : std::move(other.m_own);
        m_view = nullptr;
        m_viewSize = 0;
    }
    return *this;
}

QList<AmfMember> AmfMembers::toList() const {
    return m_view ? QList<AmfMember>(begin(), end()) : m_own;
}

void AmfMembers::own() {
    if (m_view) {
        // The copy comes first, as toList() reads the view that the next lines clear.
        m_own = toList();
        m_view = nullptr;
        m_viewSize = 0;
    }
}

void AmfMembers::append(const AmfMember& member) {
    own();
    m_own.append(member);
}

AmfMember& AmfMembers::operator[](qsizetype index) {
    own();
    return m_own[index];
}

void AmfMembers::removeAt(qsizetype index) {
    own();
    m_own.removeAt(index);
}

// Order counts: the same members in another order are not equal.
bool AmfMembers::operator==(const AmfMembers& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool AmfObject::contains(const QString& name) const {
    return findMember(members, name) != nullptr;
}

AmfValue AmfObject::value(const QString& name) const {
    const AmfValue* found = findMember(members, name);
    return found ? *found : AmfValue();
}

// Replaces the first member of that name where it stands, or appends a new one. The search uses
// at(), which leaves a view as it is; only the write makes the list its own.
void AmfObject::set(const QString& name, const AmfValue& value) {
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members.at(i).first == name) {
            members[i].second = value;
            return;
        }
    }
    members.append({name, value});
}

// Removes the first match only: from a, b, a, removing a leaves b, a.
bool AmfObject::remove(const QString& name) {
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members.at(i).first == name) {
            members.removeAt(i);
            return true;
        }
    }
    return false;
}

bool AmfObject::operator==(const AmfObject& other) const {
    return className == other.className && members == other.members;
}

// The ecma flag is not compared, so arrays that differ only in their AMF0 kind are equal.
bool AmfArray::operator==(const AmfArray& other) const {
    return dense == other.dense && associative == other.associative && vector == other.vector &&
           fixedLength == other.fixedLength && elementType == other.elementType;
}

} // namespace rtmp
