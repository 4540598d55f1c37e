#pragma once

#include "AmfReferences.h"
#include "AmfValue.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <span>

namespace rtmp {

// Reads AMF3 values from a buffer it does not own. Every length and count
// is checked against the bytes that remain and nesting is bounded, so a
// hostile or truncated buffer ends in an error, never in a crash or a huge
// allocation. The reference tables live as long as the reader, as AMF3
// requires within one message. What the values stand for, references
// expanded, is bounded by an AmfBudget.
class Amf3Reader {
public:
    static constexpr int maxDepth = AmfBudget::maxDepth;

    Amf3Reader(const char* data, qsizetype size);
    explicit Amf3Reader(const QByteArray& data);
    // The AMF3 part of an AMF0 value: it starts at the AMF0 reader's depth
    // and counts on its budget.
    Amf3Reader(const char* data, qsizetype size, AmfBudget& budget, int depth);

    std::optional<AmfValue> read();
    qsizetype position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    QString error() const { return m_error; }

private:
    struct Traits {
        QString className;
        QList<QString> sealed;
        bool dynamic = false;
    };

    std::optional<AmfValue> readValue(int depth);
    std::optional<quint32> readU29();
    std::optional<double> readDouble();
    std::optional<QString> readString();
    std::optional<QByteArray> readBytes(qsizetype count);
    std::optional<AmfValue> objectReference(quint32 header, int depth);
    std::optional<AmfValue> readXml(int depth);
    std::optional<AmfValue> readDate(int depth);
    std::optional<AmfValue> readArray(int depth);
    std::optional<AmfValue> readObject(int depth);
    std::optional<Traits> readTraits(quint32 header);
    std::optional<AmfValue> readByteArray(int depth);
    std::optional<AmfValue> readVector(quint8 marker, int depth);
    std::optional<AmfValue> readDictionary(int depth);
    bool countFits(quint32 count, qsizetype bytesEach);
    bool count(qint64 values, qint64 bytes = 0);
    std::nullopt_t fail(const QString& message);

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    int m_depth = 0;
    QString m_error;
    AmfBudget m_ownBudget;
    AmfBudget& m_budget;
    QList<QString> m_strings;
    AmfReferences m_objects;
    QList<Traits> m_traits;
};

// Writes AMF3 values. Objects are written as dynamic objects with inline
// traits; repeated strings go by reference, as the format intends. A
// vector that was read is written as the vector it was; one whose elements
// no longer fit its type is written as an array.
class Amf3Writer {
public:
    void write(const AmfValue& value);
    QByteArray data() const { return m_out; }

private:
    void writeU29(quint32 value);
    void writeString(const QString& text);
    void writeU32(quint32 value);
    void writeDouble(double value);
    void writeMembers(std::span<const AmfMember> members);
    void writeArray(const AmfArray& array);
    void writeVector(const AmfArray& vector);

    QByteArray m_out;
    QHash<QString, quint32> m_strings; // text -> its index in the table
};

namespace amf3 {
QByteArray encode(const AmfValue& value);
// Decodes one value that must fill the whole buffer.
std::optional<AmfValue> decode(const QByteArray& data, QString* error = nullptr);
} // namespace amf3

} // namespace rtmp
