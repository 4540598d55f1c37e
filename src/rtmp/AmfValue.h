#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <variant>

namespace rtmp {

class AmfValue;
struct AmfObject;
struct AmfArray;

// One AMF value, shared by the AMF0 and AMF3 codecs. Objects and arrays are
// held behind shared, immutable pointers so that copies are cheap; the
// mutating accessors copy on write.
class AmfValue {
public:
    enum class Type {
        Undefined,
        Null,
        Boolean,
        Integer,
        Double,
        String,
        Date,
        Xml,
        ByteArray,
        Object,
        Array
    };

    AmfValue() = default;
    AmfValue(bool value);
    AmfValue(int value);
    AmfValue(double value);
    AmfValue(const QString& value);
    AmfValue(QString&& value);
    AmfValue(const char* value);
    AmfValue(AmfObject value);
    AmfValue(AmfArray value);
    // An object or array held elsewhere already (a decoder's pool).
    explicit AmfValue(std::shared_ptr<const AmfObject> object);
    explicit AmfValue(std::shared_ptr<const AmfArray> array);

    static AmfValue null();
    static AmfValue date(double millisecondsSinceEpoch);
    static AmfValue xml(const QString& text);
    static AmfValue byteArray(const QByteArray& bytes);

    Type type() const;
    bool isUndefined() const { return type() == Type::Undefined; }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Double; }
    bool isString() const { return type() == Type::String; }
    bool isObject() const { return type() == Type::Object; }
    bool isArray() const { return type() == Type::Array; }

    // Plain accessors: a value of another type gives the fallback.
    bool toBool(bool fallback = false) const;
    qint32 toInteger(qint32 fallback = 0) const;
    double toNumber(double fallback = 0) const;
    QString toString(const QString& fallback = {}) const;
    // The string (or XML text) where the value holds it, without a copy;
    // empty for a value of another type. Valid while the value lives.
    QStringView toStringView() const;
    QByteArray toByteArray() const;
    double toDate() const;
    const AmfObject& toObject() const;
    const AmfArray& toArray() const;

    // Member of an object (or the associative part of an array); undefined
    // when absent or when this is neither.
    AmfValue operator[](const QString& name) const;

    bool operator==(const AmfValue& other) const;

private:
    // The AMF0 reader fills values it made, in place: no value is moved
    // through on the way.
    friend class Amf0Reader;
    template <typename T, typename... Args> T& emplace(Args&&... args) {
        return m_value.template emplace<T>(std::forward<Args>(args)...);
    }

    struct Null {
        bool operator==(const Null&) const = default;
    };
    struct Date {
        double ms;
        bool operator==(const Date&) const = default;
    };
    struct Xml {
        QString text;
        bool operator==(const Xml&) const = default;
    };
    std::variant<std::monostate, Null, bool, qint32, double, QString, Date, Xml, QByteArray,
                 std::shared_ptr<const AmfObject>, std::shared_ptr<const AmfArray>>
        m_value;
};

using AmfMember = std::pair<QString, AmfValue>;

} // namespace rtmp

// Every alternative a value holds (numbers, Qt's strings and arrays, shared
// pointers) may be moved in memory as it is, so lists of values and members
// grow without a move per element.
Q_DECLARE_TYPEINFO(rtmp::AmfValue, Q_RELOCATABLE_TYPE);

namespace rtmp {

class AmfObjectPool;

// The members of an object, in the order they were written, as both AMF
// versions do on the wire. Either a list of its own, or a view of members
// that a reader made in its pool's block (AmfObjectPool) beside the object
// itself: the pool makes the view in an object already in its place, which
// never moves, and the block destroys the object before the members, so
// the view lives exactly as long as the object. A copy or a move owns its
// members, so nothing else ever refers to the block's.
class AmfMembers {
public:
    AmfMembers() = default;
    AmfMembers(std::initializer_list<AmfMember> members)
        : m_own(members) {}
    AmfMembers(QList<AmfMember> members)
        : m_own(std::move(members)) {}
    AmfMembers(const AmfMembers& other)
        : m_own(other.toList()) {}
    AmfMembers(AmfMembers&& other) noexcept
        : m_own(other.m_view ? other.toList() : std::move(other.m_own)) {}
    AmfMembers& operator=(const AmfMembers& other);
    AmfMembers& operator=(AmfMembers&& other) noexcept;
    ~AmfMembers() = default;

    const AmfMember* begin() const { return m_view ? m_view : m_own.constData(); }
    const AmfMember* end() const { return begin() + size(); }
    qsizetype size() const { return m_view ? m_viewSize : m_own.size(); }
    bool isEmpty() const { return size() == 0; }
    const AmfMember& at(qsizetype index) const { return begin()[index]; }
    operator std::span<const AmfMember>() const { return {begin(), size_t(size())}; }
    QList<AmfMember> toList() const;

    // Changes make a view a list of its own first.
    void append(const AmfMember& member);
    AmfMember& operator[](qsizetype index);
    void removeAt(qsizetype index);

    bool operator==(const AmfMembers& other) const;

private:
    friend class AmfObjectPool;
    // Makes this, empty, a view of `size` members at `view`.
    void view(const AmfMember* view, qsizetype size) {
        m_view = size > 0 ? view : nullptr;
        m_viewSize = size;
    }
    void own();

    const AmfMember* m_view = nullptr; // set only for a view of at least one member
    qsizetype m_viewSize = 0;
    QList<AmfMember> m_own;
};

struct AmfObject {
    QString className; // empty for an anonymous object
    AmfMembers members;

    bool contains(const QString& name) const;
    AmfValue value(const QString& name) const;
    void set(const QString& name, const AmfValue& value);
    bool remove(const QString& name);
    bool operator==(const AmfObject& other) const;
};

struct AmfArray {
    // AMF3's typed arrays, kept so that a vector is written again as one:
    // the elements of a number vector are bare numbers, not values, so as
    // an array it would nest a level deeper (and change its type).
    enum class Vector : quint8 { None, Int, UInt, Double, Object };

    QList<AmfValue> dense;
    QList<AmfMember> associative;
    // AMF0 has two array kinds; this remembers which one was read, so that
    // an empty array written again keeps its kind.
    bool ecma = false;
    Vector vector = Vector::None;
    bool fixedLength = false; // a vector's length cannot change
    QString elementType = {}; // the class of an object vector's elements

    bool operator==(const AmfArray& other) const;
};

} // namespace rtmp
