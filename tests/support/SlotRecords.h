#pragma once

#include "AmfValue.h"

#include <QList>
#include <QMap>
#include <QString>

// Records as a shared object holds them in its slots, for the lists that
// read them.

// The record with `field` set to `value`.
inline rtmp::AmfValue with(const rtmp::AmfValue& record, const QString& field,
                           const rtmp::AmfValue& value) {
    rtmp::AmfObject object = record.toObject();
    object.set(field, value);
    return object;
}

// The record without `field`.
inline rtmp::AmfValue without(const rtmp::AmfValue& record, const QString& field) {
    rtmp::AmfObject object = record.toObject();
    object.remove(field);
    return object;
}

// The record's fields as an ECMA array, as some servers store records.
inline rtmp::AmfValue asEcmaArray(const rtmp::AmfValue& record) {
    rtmp::AmfArray array;
    array.associative = record.toObject().members.toList();
    array.ecma = true;
    return array;
}

// Slots in the order given: the slot names sort as the list was written.
inline QMap<QString, rtmp::AmfValue> slotsOf(const QList<rtmp::AmfValue>& records) {
    QMap<QString, rtmp::AmfValue> slotMap;
    for (qsizetype i = 0; i < records.size(); ++i) {
        slotMap.insert(QStringLiteral("s%1").arg(i, 5, 10, QLatin1Char('0')), records[i]);
    }
    return slotMap;
}
