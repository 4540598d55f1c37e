#pragma once

#include "AmfValue.h"

#include <QString>
#include <QtGlobal>

// Fields of the user and room records as the lists read them. The records
// come from the server, so every field may hold any type or value.
namespace RecordFields {
// A record arrives as an anonymous object or, from some servers, as an
// AMF0 ECMA array holding the same named fields.
bool isRecord(const rtmp::AmfValue& value);
// Only a real boolean true counts; a server sending "true" or 1 gets false.
bool isTrue(const rtmp::AmfValue& value);
// Counts are whole and not negative whatever the record says.
qint64 count(const rtmp::AmfValue& value);
qint64 count(double number);
} // namespace RecordFields
