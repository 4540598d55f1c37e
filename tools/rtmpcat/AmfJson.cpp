/*
 * Converts recursively between Qt's JSON values and AMF values. fromJson builds the AMF tree from
 * parsed JSON, while the toJson overloads append text piece by piece, calling each other for
 * nested values. Strings and finite doubles are formatted by QJsonDocument, so escaping and number
 * syntax come from Qt, and only the structure around them is written here.
 */
#include "AmfJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <span>

using rtmp::AmfArray;
using rtmp::AmfObject;
using rtmp::AmfValue;

namespace amfjson {

AmfValue fromJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return AmfValue(value.toBool());
    case QJsonValue::Double:
        return AmfValue(value.toDouble());
    case QJsonValue::String:
        return AmfValue(value.toString());
    case QJsonValue::Array: {
        AmfArray array;
        for (const auto& element : value.toArray()) {
            array.dense.append(fromJson(element));
        }
        return AmfValue(std::move(array));
    }
    case QJsonValue::Object: {
        AmfObject object;
        const QJsonObject json = value.toObject();
        for (auto it = json.begin(); it != json.end(); ++it) {
            object.members.append({it.key(), fromJson(it.value())});
        }
        return AmfValue(std::move(object));
    }
    // JSON null and an undefined value both leave the switch and become AMF null.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return AmfValue::null();
}

namespace {

// Qt's own number formatting gives the shortest text that reads back equal.
QByteArray number(double value) {
    if (!std::isfinite(value)) {
        return "null"; // JSON has no NaN or infinity
    }
    // A QJsonDocument holds an array or an object at the top, so the number is wrapped in an array
    // and the brackets are cut off: 1.5 gives "[1.5]" and then "1.5".
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// Appends name and value pairs without the braces. first is false when the caller has already
// written entries, so that a comma precedes the first member here.
void writeMembers(QByteArray& out, std::span<const rtmp::AmfMember> members, bool first) {
    for (const auto& [name, member] : members) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += quote(name);
        out += ':';
        out += toJson(member);
    }
}

} // namespace

QByteArray quote(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return json.mid(1, json.size() - 2);
}

QByteArray toJson(const AmfValue& value) {
    switch (value.type()) {
    case AmfValue::Type::Undefined:
    case AmfValue::Type::Null:
        return "null";
    case AmfValue::Type::Boolean:
        return value.toBool() ? "true" : "false";
    case AmfValue::Type::Integer:
        // Written directly as an integer, without a detour through double.
        return QByteArray::number(value.toInteger());
    case AmfValue::Type::Double:
        return number(value.toNumber());
    case AmfValue::Type::Date:
        return number(value.toDate());
    case AmfValue::Type::String:
    case AmfValue::Type::Xml:
        return quote(value.toString());
    case AmfValue::Type::ByteArray:
        // The base64 alphabet has no character that JSON must escape, so plain quotes are enough.
        return '"' + value.toByteArray().toBase64() + '"';
    case AmfValue::Type::Object: {
        QByteArray out = "{";
        writeMembers(out, value.toObject().members, true);
        return out + '}';
    }
    case AmfValue::Type::Array: {
        const AmfArray& array = value.toArray();
        // Without named members the result stays a JSON array, and an empty array gives "[]".
        if (array.associative.isEmpty()) {
            return toJson(array.dense);
        }
        QByteArray out = "{";
        for (qsizetype i = 0; i < array.dense.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            // Dense elements use their index as key: "a" and "b" with a member x of 1 become
            // {"0":"a","1":"b","x":1}.
            out += '"' + QByteArray::number(i) + "\":" + toJson(array.dense.at(i));
        }
        writeMembers(out, array.associative, array.dense.isEmpty());
        return out + '}';
    }
    }
    return "null";
}

QByteArray toJson(const QList<AmfValue>& values) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += toJson(values.at(i));
    }
    return out + ']';
}

} // namespace amfjson
