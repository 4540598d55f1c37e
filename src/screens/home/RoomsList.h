#pragma once

#include "AmfValue.h"
#include "RoomClick.h"
#include "RoomRow.h"
#include "RoomsModel.h"
#include "SharedObject.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rooms tab: lists the open rooms of the rooms shared object, ordered by
// their sort key, and decides what a tap on one of them means.
class RoomsList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(RoomsModel* model READ model NOTIFY modelChanged)

public:
    static constexpr int refreshIntervalMs = 3000;

    explicit RoomsList(QObject* parent = nullptr);

    void setSource(rtmp::SharedObject* rooms) { m_source = rooms; }

    // A fresh view: new model and rows; starts the timer and refreshes once.
    void createRooms();
    void stop() { m_timer.stop(); }
    bool isRunning() const { return m_timer.isActive(); }

    // One refresh from the slots (slot name to room record); returns the number of rows built.
    int updateRooms(const QMap<QString, rtmp::AmfValue>& records);
    // row is the selected row of the model, -1 when none is selected;
    // currentRoomName is the name the server last gave the current room.
    RoomClick onRoomClick(int row, const QString& currentRoomName) const;

    RoomsModel* model() const { return m_model; }
    const QList<RoomRow>& roomsArray() const { return m_roomsArray; }

    // No row for an empty slot, an automatic room, a room with a password
    // or without a password field, or a record without id or name.
    static std::optional<RoomRow> makeRow(const rtmp::AmfValue& record);
    static void sortRows(QList<RoomRow>& rows);

signals:
    void modelChanged();
    void refreshed(int rowsBuilt);

private:
    void timerTick();

    QPointer<rtmp::SharedObject> m_source;
    RoomsModel* m_model = nullptr;
    QTimer m_timer;
    QList<RoomRow> m_roomsArray;
};
