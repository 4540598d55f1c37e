/*
 * Polls the rooms shared object and turns its records into an ordered list of rooms to tap.
 * createRooms swaps in a new model and starts the timer; each tick hands the slots to updateRooms,
 * which filters them through makeRow, sorts them and replaces the model's rows whole. onRoomClick
 * reads those same rows, so a row index only means something against the latest refresh.
 */
#include "RoomsList.h"

#include "RecordFields.h"

#include <algorithm>
#include <cmath>

namespace {

// The sort key may be of any type; it is compared as the text it reads as.
QString asText(const rtmp::AmfValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.isNumber()) {
        const double number = value.toNumber();
        // The range check comes before the cast because converting NaN, infinity or a too large
        // double to qint64 is undefined. 12.0 reads as "12", while 2.5 falls through to the
        // general format.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15) {
            return QString::number(qint64(number));
        }
        return QString::number(number, 'g', 15);
    }
    // Any other type, a missing key included, gives empty text, which sorts ahead of all other
    // keys.
    return {};
}

} // namespace

RoomsList::RoomsList(QObject* parent)
    : QObject(parent) {
    m_timer.setInterval(refreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RoomsList::timerTick);
    m_model = new RoomsModel(this);
}

void RoomsList::createRooms() {
    RoomsModel* old = m_model;
    m_model = new RoomsModel(this);
    emit modelChanged();
    // Deleted only after modelChanged, and from the event loop, so bindings can move to the new
    // model first.
    old->deleteLater();
    m_roomsArray.clear();
    m_timer.start();
    timerTick();
}

void RoomsList::timerTick() {
    // m_source turns null when the shared object is destroyed; the empty map then empties the
    // list.
    updateRooms(m_source ? m_source->data() : QMap<QString, rtmp::AmfValue>());
}

std::optional<RoomRow> RoomsList::makeRow(const rtmp::AmfValue& record) {
    if (!RecordFields::isRecord(record)) {
        return std::nullopt;
    }
    const rtmp::AmfValue autoRoom = record["autoRoom"];
    const rtmp::AmfValue password = record["password"];
    if (RecordFields::isTrue(autoRoom) || !password.isString() || !password.toString().isEmpty()) {
        return std::nullopt;
    }
    const QString id = record["roomID"].toString();
    const QString name = record["roomName"].toString();
    if (id.isEmpty() || name.isEmpty()) {
        return std::nullopt;
    }
    RoomRow row;
    row.roomUsers = RecordFields::count(record["roomUsers"]);
    row.label = name + QStringLiteral(" (") + QString::number(row.roomUsers) + u')';
    row.data = id;
    // Kept without the user count, since onRoomClick compares it with the current room's name.
    row.nombre = name;
    row.sorted = asText(record["sortRoom"]);
    return row;
}

void RoomsList::sortRows(QList<RoomRow>& rows) {
    // Keys compare as text, so "10" comes before "9". Stability keeps rooms with equal keys in
    // slot order from one refresh to the next.
    std::stable_sort(rows.begin(), rows.end(), [](const RoomRow& a, const RoomRow& b) {
        return QString::compare(a.sorted, b.sorted, Qt::CaseSensitive) < 0;
    });
}

int RoomsList::updateRooms(const QMap<QString, rtmp::AmfValue>& records) {
    QList<RoomRow> rows;
    for (const rtmp::AmfValue& record : records) {
        if (std::optional<RoomRow> row = makeRow(record)) {
            rows.append(std::move(*row));
        }
    }
    sortRows(rows);
    m_roomsArray = std::move(rows);
    m_model->setRows(m_roomsArray);
    emit refreshed(int(m_roomsArray.size()));
    return int(m_roomsArray.size());
}

RoomClick RoomsList::onRoomClick(int row, const QString& currentRoomName) const {
    if (row < 0 || row >= m_model->rowCount()) {
        return {};
    }
    const RoomRow& room = m_model->rows().at(row);
    if (room.nombre == currentRoomName) {
        return {RoomClick::Action::ShowChat, {}};
    }
    return {RoomClick::Action::ChangeRoom, room.data};
}
