#pragma once

#include "AmfNames.h"
#include "AmfObjectPool.h"
#include "AmfPool.h"
#include "AmfReferences.h"
#include "AmfValue.h"
#include "StringArena.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace rtmp {

// Reads AMF0 values from a buffer it does not own. Lengths and counts are
// checked against the bytes that remain before anything is allocated,
// nesting is bounded by maxDepth and what the values stand for by an
// AmfBudget, so a hostile buffer ends in an error. Both bounds span the AMF3
// switch, whose marker hands the rest of that value to an Amf3Reader.
// Complex values are recorded for back references as AMF0 asks; a reference
// to a value that is still being read (a cycle) is refused.
class Amf0Reader {
public:
    static constexpr int maxDepth = AmfBudget::maxDepth;

    Amf0Reader(const char* data, qsizetype size);
    explicit Amf0Reader(const QByteArray& data);
    // For one of several readers of the same message, which share a budget.
    Amf0Reader(const char* data, qsizetype size, AmfBudget& budget);

    std::optional<AmfValue> read();
    // The same into `value`, which a list of values can make in place;
    // false, with error() set, for malformed bytes.
    bool read(AmfValue& value);
    // The u16-length UTF-8 string without a type marker, which RTMP uses
    // outside AMF values as well (shared object names and keys).
    std::optional<QString> readShortString();
    bool readShortString(QString& text);
    std::optional<quint8> readU8();
    std::optional<quint32> readU32();

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    void skip(qsizetype count);
    QString error() const { return m_error; }

private:
    // Member names repeat from record to record. The first names read are
    // kept by their hash, so a repeated one costs a compare instead of a
    // conversion and an allocation; they come from the run's names
    // (amfNames), so copying one into a member touches no counter.
    struct NameSlot {
        amfNames::Name name;
        int next = -1; // the slot of the name that came after this one
    };
    static constexpr int nameSlots = 64;

    // Values and strings are read into place: handed back in an optional
    // they would be moved through the stack once more for every call they
    // pass.
    bool readValue(int depth, AmfValue& value);
    std::optional<double> readDouble();
    bool readUtf8(qsizetype length, QString& text);
    bool readName(QString& name);
    bool readNameFromTable(QString& name);
    bool takeName(const NameSlot& slot, QString& name);
    // The slot of the name, interned if new; -1 when the table is full.
    int findName(const char* utf8, qsizetype length);
    // Members up to the object end, each made by `addMember` and read into.
    template <typename AddMember> bool readMembers(int depth, AddMember&& addMember);
    bool readMemberList(int depth, QList<AmfMember>& members);
    // An object read at the top, which nothing else of the message holds,
    // goes into the pool with its members; one held by another value is a
    // value of its own.
    bool readObject(bool typed, int depth, AmfValue& value);
    bool readEcmaArray(int depth, AmfValue& value);
    bool readStrictArray(int depth, AmfValue& value);
    // The array read, kept for back references, pooled as objects are.
    void completeArray(qsizetype entry, AmfArray&& array, int depth, AmfValue& value);
    // A value not pooled, kept for back references.
    void keepNested(qsizetype entry, bool array, AmfValue& value);
    bool readAmf3(int depth, AmfValue& value);
    bool count(qint64 values, qint64 bytes = 0) {
        return m_budget.count(values, bytes) || overBudget();
    }
    bool overBudget();
    std::nullopt_t fail(const QString& message);

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QString m_error;
    AmfBudget m_ownBudget;
    AmfBudget& m_budget;
    // A back reference to a value of the pools needs no copy of the value,
    // only where it is.
    struct Complex {
        bool array = false;
        qsizetype nested = -1; // into m_nested for a value not pooled
        AmfPoolHandle handle;  // else
    };
    AmfReferenceTable<Complex> m_references;
    std::unique_ptr<NameSlot[]> m_names;
    StringArena m_strings;
    AmfObjectPool m_objects;
    AmfPool<AmfArray> m_arrays;
    std::vector<AmfValue> m_nested; // the values not pooled, for back references
    int m_nameCount = 0;
    int m_lastName = -1;
    qsizetype m_memberHint = 0; // the members of the last object read into a list
};

// Writes AMF0 values. Integers become numbers (AMF0 has only doubles), byte
// arrays go through the AMF3 switch since AMF0 cannot hold them, and an array
// with named members or the ECMA kind becomes an ECMA array.
class Amf0Writer {
public:
    void write(const AmfValue& value);
    void writeShortString(const QString& text);
    void writeU8(quint8 value);
    void writeU32(quint32 value);
    void writeRaw(const QByteArray& bytes) { m_out.append(bytes); }
    QByteArray data() const { return m_out; }

private:
    void writeU16(quint16 value);
    void writeDouble(double value);
    void writeMembers(std::span<const AmfMember> members);

    QByteArray m_out;
};

namespace amf0 {
QByteArray encode(const AmfValue& value);
QByteArray encode(const QList<AmfValue>& values);
// Decodes values until the buffer ends; any malformed value fails the whole.
std::optional<QList<AmfValue>> decodeAll(const QByteArray& data, QString* error = nullptr);
std::optional<QList<AmfValue>> decodeAll(const char* data, qsizetype size,
                                         QString* error = nullptr);
} // namespace amf0

} // namespace rtmp
