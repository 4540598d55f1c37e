#pragma once

#include "AmfValue.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

// Conversions between the JSON an operator types or reads and AMF values.
namespace amfjson {

// JSON to AMF: objects become anonymous objects, arrays strict arrays,
// numbers doubles. QJsonObject sorts its keys, so member order is by name.
rtmp::AmfValue fromJson(const QJsonValue& value);

// AMF to compact JSON text. Written by hand rather than through QJsonObject
// so that object members keep the order they had on the wire. Dates become
// their milliseconds, byte arrays base64, undefined null, XML its text; an
// array with named members becomes an object keyed by index and name.
QByteArray toJson(const rtmp::AmfValue& value);
QByteArray toJson(const QList<rtmp::AmfValue>& values);
QByteArray quote(const QString& text);

} // namespace amfjson
