#include "Amf0.h"

#include "Amf3.h"
#include "AmfNames.h"

#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

namespace rtmp {

namespace {
enum Marker : quint8 {
    Number = 0x00,
    Boolean = 0x01,
    String = 0x02,
    Object = 0x03,
    MovieClip = 0x04,
    Null = 0x05,
    Undefined = 0x06,
    Reference = 0x07,
    EcmaArray = 0x08,
    ObjectEnd = 0x09,
    StrictArray = 0x0A,
    Date = 0x0B,
    LongString = 0x0C,
    Unsupported = 0x0D,
    RecordSet = 0x0E,
    XmlDocument = 0x0F,
    TypedObject = 0x10,
    Amf3Switch = 0x11,
};

constexpr qsizetype maxShortString = 0xFFFF;
} // namespace

Amf0Reader::Amf0Reader(const char* data, qsizetype size)
    : m_data(data)
    , m_size(size)
    , m_budget(m_ownBudget)
    , m_references(m_budget) {}

Amf0Reader::Amf0Reader(const QByteArray& data)
    : Amf0Reader(data.constData(), data.size()) {}

Amf0Reader::Amf0Reader(const char* data, qsizetype size, AmfBudget& budget)
    : m_data(data)
    , m_size(size)
    , m_budget(budget)
    , m_references(m_budget) {}

std::optional<AmfValue> Amf0Reader::read() {
    return readValue(0);
}

std::nullopt_t Amf0Reader::fail(const QString& message) {
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("AMF0 at byte %1: %2").arg(m_pos).arg(message);
    }
    return std::nullopt;
}

bool Amf0Reader::overBudget() {
    fail(m_budget.error());
    return false;
}

void Amf0Reader::skip(qsizetype count) {
    m_pos = qMin(m_size, m_pos + qMax<qsizetype>(0, count));
}

std::optional<quint8> Amf0Reader::readU8() {
    if (m_pos >= m_size) {
        return fail(QStringLiteral("truncated byte"));
    }
    return quint8(m_data[m_pos++]);
}

std::optional<quint32> Amf0Reader::readU32() {
    if (remaining() < 4) {
        return fail(QStringLiteral("truncated integer"));
    }
    const quint32 value = qFromBigEndian<quint32>(m_data + m_pos);
    m_pos += 4;
    return value;
}

std::optional<double> Amf0Reader::readDouble() {
    if (remaining() < 8) {
        return fail(QStringLiteral("truncated number"));
    }
    const quint64 bits = qFromBigEndian<quint64>(m_data + m_pos);
    m_pos += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Amf0Reader::readUtf8(qsizetype length, QString& text) {
    if (length > remaining()) {
        fail(QStringLiteral("length %1 exceeds the remaining bytes").arg(length));
        return false;
    }
    const char* bytes = m_data + m_pos;
    if (length <= 0 || length > StringArena::maxShared ||
        !m_strings.ascii(bytes, length, remaining(), text)) {
        text = QString::fromUtf8(bytes, length);
    }
    m_pos += length;
    return count(0, 2 * qint64(text.size()));
}

bool Amf0Reader::readShortString(QString& text) {
    if (remaining() < 2) {
        fail(QStringLiteral("truncated string length"));
        return false;
    }
    const quint16 length = qFromBigEndian<quint16>(m_data + m_pos);
    m_pos += 2;
    return readUtf8(length, text);
}

std::optional<QString> Amf0Reader::readShortString() {
    std::optional<QString> text(std::in_place);
    return readShortString(*text) ? text : std::nullopt;
}

namespace {
// Names differ mostly in their length and at their ends: mixing the first
// and last eight bytes is enough for the name table and far cheaper than
// reading every byte.
quint64 nameHash(const char* utf8, qsizetype length) {
    quint64 head = 0;
    quint64 tail = 0;
    if (length >= 8) {
        std::memcpy(&head, utf8, 8);
        std::memcpy(&tail, utf8 + length - 8, 8);
    } else {
        std::memcpy(&head, utf8, size_t(length));
    }
    const quint64 mixed =
        (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ quint64(length)) * 0xFF51AFD7ED558CCDull;
    return mixed ^ (mixed >> 32);
}

// Whether the names are the same bytes; names are short, so they are
// compared eight bytes at a time in place rather than by a call.
bool sameName(const char* a, const char* b, qsizetype length) {
    if (length < 8) {
        for (qsizetype i = 0; i < length; ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    const auto word = [](const char* at) {
        quint64 value;
        std::memcpy(&value, at, 8);
        return value;
    };
    // The last word may overlap the one before it.
    for (qsizetype i = 0; i < length - 8; i += 8) {
        if (word(a + i) != word(b + i)) {
            return false;
        }
    }
    return word(a + length - 8) == word(b + length - 8);
}
} // namespace

bool Amf0Reader::readName(QString& name) {
    if (remaining() < 2) {
        fail(QStringLiteral("truncated member name length"));
        return false;
    }
    const qsizetype length = qFromBigEndian<quint16>(m_data + m_pos);
    if (length == 0) {
        // Every object ends in an empty name, which needs no conversion.
        name.clear();
        m_pos += 2;
        return true;
    }
    if (length > remaining() - 2) {
        return readShortString(name);
    }
    const char* utf8 = m_data + m_pos + 2;
    if (!m_names) {
        m_names = std::make_unique<NameSlot[]>(nameSlots);
    }
    const auto matches = [&](const NameSlot& slot) {
        return slot.name.utf8.size() == length && sameName(slot.name.utf8.data(), utf8, length);
    };
    // Records repeat their names in the same order, so the name that came
    // after the last one the last time is tried before the table.
    int found = m_lastName < 0 ? -1 : m_names[m_lastName].next;
    if (found < 0 || !matches(m_names[found])) {
        found = findName(utf8, length);
        if (m_lastName >= 0) {
            m_names[m_lastName].next = found;
        }
    }
    m_lastName = found;
    if (found < 0) {
        return readShortString(name);
    }
    // The interned text is never freed, so the name refers to it without
    // the call a copy of a string costs.
    const QString& interned = m_names[found].name.text;
    name = QString(QString::DataPointer(nullptr, const_cast<char16_t*>(interned.data_ptr().data()),
                                        interned.size()));
    m_pos += 2 + length;
    return count(0, 2 * qint64(name.size()));
}

int Amf0Reader::findName(const char* utf8, qsizetype length) {
    // Open addressing over a table that stops taking names when three
    // quarters full, so that a flood of distinct names costs no more than
    // reading them without the table.
    const quint64 hash = nameHash(utf8, length);
    for (quint64 i = hash % nameSlots;; i = (i + 1) % nameSlots) {
        NameSlot& slot = m_names[i];
        if (slot.name.utf8.isNull()) {
            if (m_nameCount >= nameSlots * 3 / 4) {
                return -1;
            }
            auto interned = amfNames::intern(QByteArrayView(utf8, length));
            if (!interned) {
                return -1;
            }
            slot.name = std::move(*interned);
            ++m_nameCount;
            return int(i);
        }
        if (slot.name.utf8.size() == length && sameName(slot.name.utf8.data(), utf8, length)) {
            return int(i);
        }
    }
}

bool Amf0Reader::readMembers(int depth, QList<AmfMember>& members) {
    // Records of a message mostly have as many members as the one before.
    // The guess is taken once, by the next object begun, so that a hostile
    // nest of empty objects after a large one cannot reserve it again and
    // again; and every member takes at least three bytes.
    members.reserve(qMin(std::exchange(m_memberHint, 0), remaining() / 3));
    while (true) {
        QString name;
        if (!readName(name)) {
            return false;
        }
        if (name.isEmpty() && m_pos < m_size && quint8(m_data[m_pos]) == ObjectEnd) {
            ++m_pos;
            break;
        }
        auto value = readValue(depth + 1);
        if (!value) {
            return false;
        }
        members.emplaceBack(std::move(name), std::move(*value));
    }
    m_memberHint = members.size();
    return true;
}

template <typename T>
AmfValue Amf0Reader::complete(qsizetype entry, T&& item, AmfPool<T>& pool, int depth) {
    Complex stored;
    stored.array = std::is_same_v<T, AmfArray>;
    if (depth > 0) {
        // Held by the value around it, which may be in a block: were it in
        // one too, a block could hold itself and never be freed.
        stored.nested = qsizetype(m_nested.size());
        m_nested.emplace_back(std::move(item));
        m_references.complete(entry, stored);
        return m_nested.back();
    }
    // Every member takes at least four bytes, so what remains bounds the
    // values still to come.
    stored.handle = pool.add(std::move(item), remaining() / 4 + 1);
    m_references.complete(entry, stored);
    return AmfValue(pool.share(stored.handle));
}

std::optional<AmfValue> Amf0Reader::readObject(bool typed, int depth) {
    AmfObject object;
    if (typed) {
        auto className = readShortString();
        if (!className) {
            return std::nullopt;
        }
        object.className = std::move(*className);
    }
    const qsizetype entry = m_references.reserve();
    if (!readMembers(depth, object.members)) {
        return std::nullopt;
    }
    return complete(entry, std::move(object), m_objects, depth);
}

namespace {
// Whether an ECMA array key names the dense element at `index`.
bool isIndex(const QString& key, qsizetype index) {
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%lld", qlonglong(index));
    return key == QLatin1StringView(digits, length);
}
} // namespace

std::optional<AmfValue> Amf0Reader::readEcmaArray(int depth) {
    // The count is only a hint, and writers disagree on it, so the members
    // are read up to the object end marker whatever it says.
    if (!readU32()) {
        return std::nullopt;
    }
    const qsizetype entry = m_references.reserve();
    QList<AmfMember> members;
    if (!readMembers(depth, members)) {
        return std::nullopt;
    }
    AmfArray array;
    array.ecma = true;
    for (auto& member : members) {
        if (array.associative.isEmpty() && isIndex(member.first, array.dense.size())) {
            array.dense.append(std::move(member.second));
        } else {
            array.associative.append(std::move(member));
        }
    }
    return complete(entry, std::move(array), m_arrays, depth);
}

std::optional<AmfValue> Amf0Reader::readStrictArray(int depth) {
    const auto count = readU32();
    if (!count) {
        return std::nullopt;
    }
    // Every element takes at least one byte, which bounds the allocation.
    if (qint64(*count) > remaining()) {
        return fail(QStringLiteral("array count %1 exceeds the remaining bytes").arg(*count));
    }
    const qsizetype entry = m_references.reserve();
    AmfArray array;
    array.dense.reserve(*count);
    for (quint32 i = 0; i < *count; ++i) {
        auto value = readValue(depth + 1);
        if (!value) {
            return std::nullopt;
        }
        array.dense.append(std::move(*value));
    }
    return complete(entry, std::move(array), m_arrays, depth);
}

std::optional<AmfValue> Amf0Reader::readAmf3(int depth) {
    // AMF3 cannot switch back to AMF0; the AMF3 value goes on at this depth
    // and on this budget, as part of the same tree.
    Amf3Reader reader(m_data + m_pos, m_size - m_pos, m_budget, depth);
    auto value = reader.read();
    if (!value) {
        return fail(reader.error());
    }
    m_pos += reader.position();
    return value;
}

std::optional<AmfValue> Amf0Reader::readValue(int depth) {
    if (depth > maxDepth) {
        return fail(QStringLiteral("nesting deeper than %1").arg(maxDepth));
    }
    if (m_pos >= m_size) {
        return fail(QStringLiteral("truncated value"));
    }
    const quint8 marker = quint8(m_data[m_pos++]);
    if (!count(1)) {
        return std::nullopt;
    }
    switch (marker) {
    case Number: {
        const auto number = readDouble();
        return number ? std::optional<AmfValue>(AmfValue(*number)) : std::nullopt;
    }
    case Boolean: {
        const auto byte = readU8();
        return byte ? std::optional<AmfValue>(AmfValue(*byte != 0)) : std::nullopt;
    }
    case String: {
        QString text;
        if (!readShortString(text)) {
            return std::nullopt;
        }
        return std::optional<AmfValue>(std::in_place, std::move(text));
    }
    case LongString:
    case XmlDocument: {
        const auto length = readU32();
        if (!length) {
            return std::nullopt;
        }
        QString text;
        if (!readUtf8(qsizetype(*length), text)) {
            return std::nullopt;
        }
        return marker == XmlDocument ? AmfValue::xml(text) : AmfValue(std::move(text));
    }
    case Object:
    case TypedObject:
        return readObject(marker == TypedObject, depth);
    case Null:
        return AmfValue::null();
    case Undefined:
    case Unsupported:
        return AmfValue();
    case Reference: {
        if (remaining() < 2) {
            return fail(QStringLiteral("truncated reference"));
        }
        const quint16 index = qFromBigEndian<quint16>(m_data + m_pos);
        m_pos += 2;
        QString error;
        const auto stored = m_references.resolve(index, &error);
        if (!stored) {
            return fail(error);
        }
        if (stored->nested >= 0) {
            return m_nested[size_t(stored->nested)];
        }
        // A copy of the pooled value, which shares its members but not its
        // block, so that no block comes to hold itself.
        return stored->array ? AmfValue(AmfArray(m_arrays.at(stored->handle)))
                             : AmfValue(AmfObject(m_objects.at(stored->handle)));
    }
    case EcmaArray:
        return readEcmaArray(depth);
    case StrictArray:
        return readStrictArray(depth);
    case Date: {
        const auto ms = readDouble();
        if (!ms) {
            return std::nullopt;
        }
        if (remaining() < 2) {
            return fail(QStringLiteral("truncated date"));
        }
        m_pos += 2; // the time zone is reserved and ignored
        return AmfValue::date(*ms);
    }
    case Amf3Switch:
        return readAmf3(depth);
    case ObjectEnd:
        return fail(QStringLiteral("object end outside an object"));
    case MovieClip:
    case RecordSet:
    default:
        --m_pos;
        return fail(QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

void Amf0Writer::writeU8(quint8 value) {
    m_out.append(char(value));
}

void Amf0Writer::writeU16(quint16 value) {
    char bytes[2];
    qToBigEndian(value, bytes);
    m_out.append(bytes, 2);
}

void Amf0Writer::writeU32(quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    m_out.append(bytes, 4);
}

void Amf0Writer::writeDouble(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToBigEndian(bits, bytes);
    m_out.append(bytes, 8);
}

void Amf0Writer::writeShortString(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    // Names and keys have no long form; cut at a character boundary.
    if (utf8.size() > maxShortString) {
        qsizetype cut = maxShortString;
        while (cut > 0 && (quint8(utf8[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        utf8.truncate(cut);
    }
    writeU16(quint16(utf8.size()));
    m_out.append(utf8);
}

void Amf0Writer::writeMembers(const QList<AmfMember>& members) {
    for (const auto& [name, value] : members) {
        writeShortString(name);
        write(value);
    }
    writeU16(0);
    writeU8(ObjectEnd);
}

void Amf0Writer::write(const AmfValue& value) {
    switch (value.type()) {
    case AmfValue::Type::Undefined:
        writeU8(Undefined);
        break;
    case AmfValue::Type::Null:
        writeU8(Null);
        break;
    case AmfValue::Type::Boolean:
        writeU8(Boolean);
        writeU8(value.toBool() ? 1 : 0);
        break;
    case AmfValue::Type::Integer:
    case AmfValue::Type::Double:
        writeU8(Number);
        writeDouble(value.toNumber());
        break;
    case AmfValue::Type::String: {
        const QByteArray utf8 = value.toString().toUtf8();
        if (utf8.size() > maxShortString) {
            writeU8(LongString);
            writeU32(quint32(utf8.size()));
        } else {
            writeU8(String);
            writeU16(quint16(utf8.size()));
        }
        m_out.append(utf8);
        break;
    }
    case AmfValue::Type::Date:
        writeU8(Date);
        writeDouble(value.toDate());
        writeU16(0);
        break;
    case AmfValue::Type::Xml: {
        const QByteArray utf8 = value.toString().toUtf8();
        writeU8(XmlDocument);
        writeU32(quint32(utf8.size()));
        m_out.append(utf8);
        break;
    }
    case AmfValue::Type::ByteArray:
        writeU8(Amf3Switch);
        m_out.append(amf3::encode(value));
        break;
    case AmfValue::Type::Object: {
        const AmfObject& object = value.toObject();
        if (object.className.isEmpty()) {
            writeU8(Object);
        } else {
            writeU8(TypedObject);
            writeShortString(object.className);
        }
        writeMembers(object.members);
        break;
    }
    case AmfValue::Type::Array: {
        const AmfArray& array = value.toArray();
        if (array.ecma || !array.associative.isEmpty()) {
            writeU8(EcmaArray);
            writeU32(quint32(array.dense.size() + array.associative.size()));
            QList<AmfMember> members;
            members.reserve(array.dense.size() + array.associative.size());
            for (qsizetype i = 0; i < array.dense.size(); ++i) {
                members.append({QString::number(i), array.dense[i]});
            }
            members.append(array.associative);
            writeMembers(members);
        } else {
            writeU8(StrictArray);
            writeU32(quint32(array.dense.size()));
            for (const AmfValue& element : array.dense) {
                write(element);
            }
        }
        break;
    }
    }
}

namespace amf0 {

QByteArray encode(const AmfValue& value) {
    Amf0Writer writer;
    writer.write(value);
    return writer.data();
}

QByteArray encode(const QList<AmfValue>& values) {
    Amf0Writer writer;
    for (const AmfValue& value : values) {
        writer.write(value);
    }
    return writer.data();
}

std::optional<QList<AmfValue>> decodeAll(const char* data, qsizetype size, QString* error) {
    Amf0Reader reader(data, size);
    QList<AmfValue> values;
    while (!reader.atEnd()) {
        auto value = reader.read();
        if (!value) {
            if (error) {
                *error = reader.error();
            }
            return std::nullopt;
        }
        values.append(std::move(*value));
    }
    return values;
}

std::optional<QList<AmfValue>> decodeAll(const QByteArray& data, QString* error) {
    return decodeAll(data.constData(), data.size(), error);
}

} // namespace amf0

} // namespace rtmp
