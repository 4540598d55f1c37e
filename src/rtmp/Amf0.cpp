#include "Amf0.h"

#include "Amf3.h"
#include "AmfNames.h"

#include <QtEndian>

#include <cstdio>
#include <cstring>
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
    std::optional<AmfValue> value(std::in_place);
    return read(*value) ? value : std::nullopt;
}

bool Amf0Reader::read(AmfValue& value) {
    return readValue(0, value);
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

inline bool Amf0Reader::readUtf8(qsizetype length, QString& text) {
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
    // The last word may overlap the one before it.
    const auto same = [&]<typename Word>(Word) {
        const auto word = [](const char* at) {
            Word value;
            std::memcpy(&value, at, sizeof value);
            return value;
        };
        const qsizetype last = length - qsizetype(sizeof(Word));
        for (qsizetype i = 0; i < last; i += qsizetype(sizeof(Word))) {
            if (word(a + i) != word(b + i)) {
                return false;
            }
        }
        return word(a + last) == word(b + last);
    };
    if (length >= 8) {
        return same(quint64());
    }
    if (length >= 4) {
        return same(quint32());
    }
    for (qsizetype i = 0; i < length; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}
} // namespace

bool Amf0Reader::readName(QString& name) {
    // Records repeat their names in the same order, so the name that came
    // after the last one the last time is tried before anything else.
    if (m_lastName >= 0 && remaining() >= 2) {
        const int next = m_names[m_lastName].next;
        const qsizetype length = qFromBigEndian<quint16>(m_data + m_pos);
        if (next >= 0 && length <= remaining() - 2) {
            const NameSlot& slot = m_names[next];
            if (slot.name.utf8.size() == length &&
                sameName(slot.name.utf8.data(), m_data + m_pos + 2, length)) {
                m_lastName = next;
                return takeName(slot, name);
            }
        }
    }
    return readNameFromTable(name);
}

inline bool Amf0Reader::takeName(const NameSlot& slot, QString& name) {
    // The interned text is never freed, so the name refers to it without
    // the call a copy of a string costs.
    const QString& interned = slot.name.text;
    name = QString(QString::DataPointer(nullptr, const_cast<char16_t*>(interned.data_ptr().data()),
                                        interned.size()));
    m_pos += 2 + slot.name.utf8.size();
    return count(0, 2 * qint64(name.size()));
}

bool Amf0Reader::readNameFromTable(QString& name) {
    if (remaining() < 2) {
        fail(QStringLiteral("truncated member name length"));
        return false;
    }
    const qsizetype length = qFromBigEndian<quint16>(m_data + m_pos);
    if (length == 0 || length > remaining() - 2) {
        return readShortString(name);
    }
    if (!m_names) {
        m_names = std::make_unique<NameSlot[]>(nameSlots);
    }
    const int found = findName(m_data + m_pos + 2, length);
    if (m_lastName >= 0) {
        m_names[m_lastName].next = found;
    }
    m_lastName = found;
    return found < 0 ? readShortString(name) : takeName(m_names[found], name);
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

template <typename AddMember> bool Amf0Reader::readMembers(int depth, AddMember&& addMember) {
    // Up to an empty name and the end marker; an empty name before anything
    // else is a member's.
    const auto atEnd = [this] {
        return remaining() >= 3 && m_data[m_pos] == 0 && m_data[m_pos + 1] == 0 &&
               quint8(m_data[m_pos + 2]) == ObjectEnd;
    };
    while (!atEnd()) {
        AmfMember& member = addMember();
        if (!readName(member.first) || !readValue(depth + 1, member.second)) {
            return false;
        }
    }
    m_pos += 3;
    return true;
}

bool Amf0Reader::readMemberList(int depth, QList<AmfMember>& members) {
    // Records of a message mostly have as many members as the one before.
    // The guess is taken once, by the next object begun, so that a hostile
    // nest of empty objects after a large one cannot reserve it again and
    // again; and every member takes at least three bytes.
    members.reserve(qMin(std::exchange(m_memberHint, 0), remaining() / 3));
    if (!readMembers(depth, [&members]() -> AmfMember& { return members.emplaceBack(); })) {
        return false;
    }
    m_memberHint = members.size();
    return true;
}

void Amf0Reader::keepNested(qsizetype entry, bool array, AmfValue& value) {
    // Held by the value around it, which may be in a block: were it in one
    // too, a block could hold itself and never be freed.
    Complex stored;
    stored.array = array;
    stored.nested = qsizetype(m_nested.size());
    m_nested.push_back(value);
    m_references.complete(entry, stored);
}

bool Amf0Reader::readObject(bool typed, int depth, AmfValue& value) {
    QString className;
    if (typed && !readShortString(className)) {
        return false;
    }
    const qsizetype entry = m_references.reserve(depth);
    if (depth > 0) {
        QList<AmfMember> members;
        if (!readMemberList(depth, members)) {
            return false;
        }
        value = AmfValue(AmfObject{std::move(className), std::move(members)});
        keepNested(entry, false, value);
        return true;
    }
    // Every object takes at least four bytes and every member three, so
    // what remains bounds the values still to come.
    m_objects.begin(remaining() / 4 + 1);
    if (!readMembers(depth,
                     [this]() -> AmfMember& { return m_objects.addMember(remaining() / 3 + 1); })) {
        return false;
    }
    Complex stored;
    stored.handle = m_objects.finish(std::move(className));
    m_references.complete(entry, stored);
    value.emplace<std::shared_ptr<const AmfObject>>(m_objects.share(stored.handle));
    return true;
}

void Amf0Reader::completeArray(qsizetype entry, AmfArray&& array, int depth, AmfValue& value) {
    if (depth > 0) {
        value = AmfValue(std::move(array));
        keepNested(entry, true, value);
        return;
    }
    // Every element takes at least one byte.
    Complex stored;
    stored.array = true;
    stored.handle = m_arrays.add(std::move(array), remaining() + 1);
    m_references.complete(entry, stored);
    value = AmfValue(m_arrays.share(stored.handle));
}

namespace {
// Whether an ECMA array key names the dense element at `index`.
bool isIndex(const QString& key, qsizetype index) {
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%lld", qlonglong(index));
    return key == QLatin1StringView(digits, length);
}
} // namespace

bool Amf0Reader::readEcmaArray(int depth, AmfValue& value) {
    // The count is only a hint, and writers disagree on it, so the members
    // are read up to the object end marker whatever it says.
    if (!readU32()) {
        return false;
    }
    const qsizetype entry = m_references.reserve(depth);
    QList<AmfMember> members;
    if (!readMemberList(depth, members)) {
        return false;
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
    completeArray(entry, std::move(array), depth, value);
    return true;
}

bool Amf0Reader::readStrictArray(int depth, AmfValue& value) {
    const auto count = readU32();
    if (!count) {
        return false;
    }
    // Every element takes at least one byte, which bounds the allocation.
    if (qint64(*count) > remaining()) {
        fail(QStringLiteral("array count %1 exceeds the remaining bytes").arg(*count));
        return false;
    }
    const qsizetype entry = m_references.reserve(depth);
    AmfArray array;
    array.dense.resize(*count);
    for (AmfValue& element : array.dense) {
        if (!readValue(depth + 1, element)) {
            return false;
        }
    }
    completeArray(entry, std::move(array), depth, value);
    return true;
}

bool Amf0Reader::readAmf3(int depth, AmfValue& value) {
    // AMF3 cannot switch back to AMF0; the AMF3 value goes on at this depth
    // and on this budget, as part of the same tree.
    Amf3Reader reader(m_data + m_pos, m_size - m_pos, m_budget, depth);
    auto read = reader.read();
    if (!read) {
        fail(reader.error());
        return false;
    }
    m_pos += reader.position();
    value = std::move(*read);
    return true;
}

bool Amf0Reader::readValue(int depth, AmfValue& value) {
    if (depth > maxDepth) {
        fail(QStringLiteral("nesting deeper than %1").arg(maxDepth));
        return false;
    }
    if (m_pos >= m_size) {
        fail(QStringLiteral("truncated value"));
        return false;
    }
    const quint8 marker = quint8(m_data[m_pos++]);
    if (!count(1)) {
        return false;
    }
    m_budget.reach(depth);
    switch (marker) {
    case Number: {
        const auto number = readDouble();
        if (number) {
            value.emplace<double>(*number);
        }
        return number.has_value();
    }
    case Boolean: {
        const auto byte = readU8();
        if (byte) {
            value.emplace<bool>(*byte != 0);
        }
        return byte.has_value();
    }
    case String:
        return readShortString(value.emplace<QString>());
    case LongString:
    case XmlDocument: {
        const auto length = readU32();
        QString text;
        if (!length || !readUtf8(qsizetype(*length), text)) {
            return false;
        }
        value = marker == XmlDocument ? AmfValue::xml(text) : AmfValue(std::move(text));
        return true;
    }
    case Object:
    case TypedObject:
        return readObject(marker == TypedObject, depth, value);
    case Null:
        value = AmfValue::null();
        return true;
    case Undefined:
    case Unsupported:
        value = AmfValue();
        return true;
    case Reference: {
        if (remaining() < 2) {
            fail(QStringLiteral("truncated reference"));
            return false;
        }
        const quint16 index = qFromBigEndian<quint16>(m_data + m_pos);
        m_pos += 2;
        QString error;
        const auto stored = m_references.resolve(index, depth, &error);
        if (!stored) {
            fail(error);
            return false;
        }
        if (stored->nested >= 0) {
            value = m_nested[size_t(stored->nested)];
        } else if (stored->array) {
            // A copy of the pooled value, which shares its members but not
            // its block, so that no block comes to hold itself.
            value = AmfValue(AmfArray(m_arrays.at(stored->handle)));
        } else {
            // A copy owns its members, for the same reason.
            value = AmfValue(AmfObject(m_objects.at(stored->handle)));
        }
        return true;
    }
    case EcmaArray:
        return readEcmaArray(depth, value);
    case StrictArray:
        return readStrictArray(depth, value);
    case Date: {
        const auto ms = readDouble();
        if (!ms) {
            return false;
        }
        if (remaining() < 2) {
            fail(QStringLiteral("truncated date"));
            return false;
        }
        m_pos += 2; // the time zone is reserved and ignored
        value = AmfValue::date(*ms);
        return true;
    }
    case Amf3Switch:
        return readAmf3(depth, value);
    case ObjectEnd:
        fail(QStringLiteral("object end outside an object"));
        return false;
    case MovieClip:
    case RecordSet:
    default:
        --m_pos;
        fail(QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        return false;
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

void Amf0Writer::writeMembers(std::span<const AmfMember> members) {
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
        if (array.vector != AmfArray::Vector::None) {
            // AMF0 has no vectors; as an array one would change type and
            // nest a level deeper.
            writeU8(Amf3Switch);
            m_out.append(amf3::encode(value));
            break;
        }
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
    std::optional<QList<AmfValue>> values(std::in_place);
    // A call: its name, id, command object and a few arguments, without
    // growing the list on the way.
    values->reserve(8);
    while (!reader.atEnd()) {
        if (!reader.read(values->emplaceBack())) {
            if (error) {
                *error = reader.error();
            }
            return std::nullopt;
        }
    }
    return values;
}

std::optional<QList<AmfValue>> decodeAll(const QByteArray& data, QString* error) {
    return decodeAll(data.constData(), data.size(), error);
}

} // namespace amf0

} // namespace rtmp
