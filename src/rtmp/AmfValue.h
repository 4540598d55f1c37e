#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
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

// An object keeps its members in the order they were written, as both AMF
// versions do on the wire.
struct AmfObject {
    QString className; // empty for an anonymous object
    QList<AmfMember> members;

    bool contains(const QString& name) const;
    AmfValue value(const QString& name) const;
    void set(const QString& name, const AmfValue& value);
    bool remove(const QString& name);
    bool operator==(const AmfObject& other) const;
};

struct AmfArray {
    QList<AmfValue> dense;
    QList<AmfMember> associative;
    // AMF0 has two array kinds; this remembers which one was read, so that
    // an empty array written again keeps its kind.
    bool ecma = false;

    bool operator==(const AmfArray& other) const;
};

} // namespace rtmp
