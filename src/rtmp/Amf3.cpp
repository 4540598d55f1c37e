/*
 * Turns AMF3 bytes into AmfValue trees and back. On the way in, readValue takes a marker byte and
 * hands over to the method for that kind, and containers call readValue again one level deeper.
 * Strings, traits and complex values go into tables as they arrive, and later headers point back
 * into them by index, so the bytes have to be read in order by one reader. A failure is recorded
 * once by fail and then travels up the call chain as an empty optional. On the way out, Amf3Writer
 * numbers strings the same way the reader does, but writes arrays, objects, dates, XML and byte
 * arrays in full each time.
 */
#include "Amf3.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rtmp {

namespace {
// The byte that opens a value on the wire. XmlDoc and Xml are both read into the same kind of
// value, and the writer uses Xml for it, so the difference does not survive a round trip.
enum Marker : quint8 {
    Undefined = 0x00,
    Null = 0x01,
    False = 0x02,
    True = 0x03,
    Integer = 0x04,
    Double = 0x05,
    String = 0x06,
    XmlDoc = 0x07,
    Date = 0x08,
    Array = 0x09,
    Object = 0x0A,
    Xml = 0x0B,
    ByteArray = 0x0C,
    VectorInt = 0x0D,
    VectorUInt = 0x0E,
    VectorDouble = 0x0F,
    VectorObject = 0x10,
    Dictionary = 0x11,
};

// The range of a signed 29-bit number, -268435456 to 268435455. The writer sends an integer
// outside it as a double, because writeU29 would cut off its upper bits.
constexpr qint32 minInteger = -(1 << 28);
constexpr qint32 maxInteger = (1 << 28) - 1;

// The default stands for VectorObject: readValue calls readVector for the four vector markers
// only, so no other marker arrives here.
AmfArray::Vector vectorKind(quint8 marker) {
    switch (marker) {
    case VectorInt:
        return AmfArray::Vector::Int;
    case VectorUInt:
        return AmfArray::Vector::UInt;
    case VectorDouble:
        return AmfArray::Vector::Double;
    default:
        return AmfArray::Vector::Object;
    }
}

// Kind None would fall into the default and come out as an object vector. writeArray prevents that
// by asking writesAsVector first, which refuses None.
Marker vectorMarker(AmfArray::Vector kind) {
    switch (kind) {
    case AmfArray::Vector::Int:
        return VectorInt;
    case AmfArray::Vector::UInt:
        return VectorUInt;
    case AmfArray::Vector::Double:
        return VectorDouble;
    default:
        return VectorObject;
    }
}

// Whether `element` can be written as an element of a `kind` vector: a
// number vector holds bare numbers of its own type, with nothing lost.
bool fitsVector(AmfArray::Vector kind, const AmfValue& element) {
    switch (kind) {
    case AmfArray::Vector::None:
        return false;
    case AmfArray::Vector::Int:
        return element.isInteger();
    // Unsigned elements may be held as integers or as doubles, since readVector makes doubles of
    // those above 2147483647. So the test is on the number itself: 4294967295 fits, while -1, 1.5
    // and NaN do not.
    case AmfArray::Vector::UInt: {
        const double number = element.toNumber();
        return element.isNumber() && number >= 0 && number <= 0xFFFFFFFF &&
               number == std::floor(number);
    }
    case AmfArray::Vector::Double:
        return element.isNumber();
    case AmfArray::Vector::Object:
        return true;
    }
    return false;
}

// A vector has no place for named members, and a single element that does not fit rules the form
// out for the whole array, which writeArray then sends as a plain array. An empty array with a
// vector kind still passes and is written as an empty vector.
bool writesAsVector(const AmfArray& array) {
    return array.vector != AmfArray::Vector::None && array.associative.isEmpty() &&
           std::all_of(array.dense.cbegin(), array.dense.cend(), [&array](const AmfValue& element) {
               return fitsVector(array.vector, element);
           });
}
} // namespace

// For a message read by this reader alone, with a budget of its own. The pool is handed m_budget,
// so m_budget has to be declared before m_objects in the class: members are initialised in the
// order of declaration, not in the order of this list.
Amf3Reader::Amf3Reader(const char* data, qsizetype size)
    : m_data(data)
    , m_size(size)
    , m_budget(m_ownBudget)
    , m_objects(m_budget) {}

// For a value inside something already being read: the budget is the caller's, and read() starts
// at `depth` instead of at the top, so the nesting outside counts towards maxDepth too.
Amf3Reader::Amf3Reader(const char* data, qsizetype size, AmfBudget& budget, int depth)
    : m_data(data)
    , m_size(size)
    , m_depth(depth)
    , m_budget(budget)
    , m_objects(m_budget) {}

// Only the pointer is taken, so `data` must stay alive and unchanged as long as the reader is in
// use.
Amf3Reader::Amf3Reader(const QByteArray& data)
    : Amf3Reader(data.constData(), data.size()) {}

std::optional<AmfValue> Amf3Reader::read() {
    return readValue(m_depth);
}

// Keeps the first message, which is the one closest to the cause; later calls leave it alone. The
// position is that of m_pos at the time of the call, so callers that want to point at a certain
// byte set m_pos first. The result converts to any empty optional, which allows `return fail(...)`
// in the read methods.
std::nullopt_t Amf3Reader::fail(const QString& message) {
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("AMF3 at byte %1: %2").arg(m_pos).arg(message);
    }
    return std::nullopt;
}

// Checks a count from the wire before memory is reserved for it, with `bytesEach` the fewest bytes
// one element can take. Dividing the remaining bytes avoids a product that could overflow: with 20
// bytes left and 8 bytes each, a count of 2 passes and 3 fails.
bool Amf3Reader::countFits(quint32 count, qsizetype bytesEach) {
    if (qsizetype(count) > (m_size - m_pos) / bytesEach) {
        fail(QStringLiteral("count %1 exceeds the remaining bytes").arg(count));
        return false;
    }
    return true;
}

// Charges the budget and turns a refusal into this reader's own error, so callers only have to
// return.
bool Amf3Reader::count(qint64 values, qint64 bytes) {
    if (!m_budget.count(values, bytes)) {
        fail(m_budget.error());
        return false;
    }
    return true;
}

// Reads the variable-length integer of one to four bytes, highest bits first. The first three
// bytes carry 7 bits each and a flag in the top bit that says another byte follows. The bytes 0x81
// 0x00 give 1, then (1 << 7) | 0 = 128.
std::optional<quint32> Amf3Reader::readU29() {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_pos >= m_size) {
            return fail(QStringLiteral("truncated integer"));
        }
        const quint8 byte = quint8(m_data[m_pos++]);
        // The fourth byte has no flag and gives all 8 bits, which makes 3 * 7 + 8 = 29 bits in
        // total.
        if (i == 3) {
            return (value << 8) | byte;
        }
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) {
            return value;
        }
    }
    return value;
}

std::optional<double> Amf3Reader::readDouble() {
    if (m_size - m_pos < 8) {
        return fail(QStringLiteral("truncated double"));
    }
    // The bits are converted from big-endian as an integer and then copied into the double, which
    // is well defined for any position in the buffer and any byte order of the host.
    const quint64 bits = qFromBigEndian<quint64>(m_data + m_pos);
    m_pos += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::optional<QByteArray> Amf3Reader::readBytes(qsizetype count) {
    if (count > m_size - m_pos) {
        return fail(QStringLiteral("length %1 exceeds the remaining bytes").arg(count));
    }
    QByteArray bytes(m_data + m_pos, count);
    m_pos += count;
    return bytes;
}

// The low bit of the header tells the two forms apart: set, the rest is a length in UTF-8 bytes;
// clear, it is an index into the strings read so far. Header 0x07 is followed by 3 bytes of text,
// while 0x02 means the string with index 1. Member names, class names and string values share this
// one table.
std::optional<QString> Amf3Reader::readString() {
    const auto header = readU29();
    if (!header) {
        return std::nullopt;
    }
    if (!(*header & 1)) {
        const quint32 index = *header >> 1;
        if (index >= quint32(m_strings.size())) {
            return fail(QStringLiteral("string reference %1 out of range").arg(index));
        }
        // A reference is charged as if the text stood here again, at 2 bytes per UTF-16 unit.
        // Otherwise a few bytes on the wire could stand for a long string any number of times
        // without using up the budget.
        if (!count(0, 2 * qint64(m_strings[index].size()))) {
            return std::nullopt;
        }
        return m_strings[index];
    }
    const qsizetype length = *header >> 1;
    if (length > m_size - m_pos) {
        return fail(QStringLiteral("length %1 exceeds the remaining bytes").arg(length));
    }
    std::optional<QString> text(QString::fromUtf8(m_data + m_pos, length));
    m_pos += length;
    if (!count(0, 2 * qint64(text->size()))) {
        return std::nullopt;
    }
    // The empty string is never numbered, here or in writeString. Adding it would shift the index
    // of each string after it.
    if (!text->isEmpty()) {
        m_strings.append(*text);
    }
    return text;
}

// Looks up a complex value by the index in the upper bits of the header. The depth goes along
// because the value is being placed at this level, not where it was first read. The pool's message
// passes through fail to get the byte position.
std::optional<AmfValue> Amf3Reader::objectReference(quint32 header, int depth) {
    QString error;
    const auto value = m_objects.resolve(qsizetype(header >> 1), depth, &error);
    return value ? value : fail(error);
}

std::optional<AmfValue> Amf3Reader::readXml(int depth) {
    const auto header = readU29();
    if (!header) {
        return std::nullopt;
    }
    if (!(*header & 1)) {
        return objectReference(*header, depth);
    }
    // XML text has a length header like a string but belongs to the object table, not to the
    // string table, so it is read with readBytes instead of readString.
    const auto bytes = readBytes(*header >> 1);
    if (!bytes) {
        return std::nullopt;
    }
    const AmfValue value = AmfValue::xml(QString::fromUtf8(*bytes));
    const qsizetype entry = m_objects.reserve(depth);
    if (!count(0, 2 * qint64(value.toString().size()))) {
        return std::nullopt;
    }
    m_objects.complete(entry, value);
    return value;
}

std::optional<AmfValue> Amf3Reader::readDate(int depth) {
    const auto header = readU29();
    if (!header) {
        return std::nullopt;
    }
    if (!(*header & 1)) {
        return objectReference(*header, depth);
    }
    // In the inline form only the low bit of the header matters; the time follows as a double.
    const auto ms = readDouble();
    if (!ms) {
        return std::nullopt;
    }
    const AmfValue value = AmfValue::date(*ms);
    m_objects.complete(m_objects.reserve(depth), value);
    return value;
}

std::optional<AmfValue> Amf3Reader::readByteArray(int depth) {
    const auto header = readU29();
    if (!header) {
        return std::nullopt;
    }
    if (!(*header & 1)) {
        return objectReference(*header, depth);
    }
    const auto bytes = readBytes(*header >> 1);
    if (!bytes) {
        return std::nullopt;
    }
    const AmfValue value = AmfValue::byteArray(*bytes);
    const qsizetype entry = m_objects.reserve(depth);
    if (!count(0, bytes->size())) {
        return std::nullopt;
    }
    m_objects.complete(entry, value);
    return value;
}

// An array holds named members first, closed by an empty name, and then as many dense elements as
// the header says. Named members are appended as they come, so a repeated name stays in the list
// twice.
std::optional<AmfValue> Amf3Reader::readArray(int depth) {
    const auto header = readU29();
    if (!header) {
        return std::nullopt;
    }
    if (!(*header & 1)) {
        return objectReference(*header, depth);
    }
    const quint32 denseCount = *header >> 1;
    // The entry is taken before the contents are read, so that an array comes ahead of the values
    // inside it: an array holding a date is numbered first and the date second. The entry is
    // filled in by complete() once the array is whole.
    const qsizetype entry = m_objects.reserve(depth);
    AmfArray array;
    for (;;) {
        const auto name = readString();
        if (!name) {
            return std::nullopt;
        }
        if (name->isEmpty()) {
            break;
        }
        const auto value = readValue(depth + 1);
        if (!value) {
            return std::nullopt;
        }
        array.associative.append({*name, *value});
    }
    // Checked only now because the named members have used up part of the buffer. Each element
    // takes at least its marker byte, so the reserve below stays within the bytes that remain.
    if (!countFits(denseCount, 1)) {
        return std::nullopt;
    }
    array.dense.reserve(denseCount);
    for (quint32 i = 0; i < denseCount; ++i) {
        const auto value = readValue(depth + 1);
        if (!value) {
            return std::nullopt;
        }
        array.dense.append(*value);
    }
    const AmfValue value(std::move(array));
    m_objects.complete(entry, value);
    return value;
}

// Works through the object header from the low end: bit 0 was tested by the caller, bit 1 marks
// inline traits, bit 2 an externalizable class and bit 3 a dynamic one, and the rest is the number
// of sealed names. Header 0x23 means inline traits, not dynamic, with 0x23 >> 4 = 2 names. With
// bit 1 clear, the bits above it are an index into the traits read before.
std::optional<Amf3Reader::Traits> Amf3Reader::readTraits(quint32 header) {
    if (!(header & 2)) {
        const quint32 index = header >> 2;
        if (index >= quint32(m_traits.size())) {
            return fail(QStringLiteral("traits reference %1 out of range").arg(index));
        }
        return m_traits[index];
    }
    // The body of such an object is laid out by its class, so its length is unknown here and
    // nothing after it could be found.
    if (header & 4) {
        return fail(QStringLiteral("externalizable objects cannot be read"));
    }
    Traits traits;
    traits.dynamic = header & 8;
    const quint32 sealedCount = header >> 4;
    const auto className = readString();
    if (!className) {
        return std::nullopt;
    }
    traits.className = *className;
    // Each name takes at least the one byte of its string header.
    if (!countFits(sealedCount, 1)) {
        return std::nullopt;
    }
    for (quint32 i = 0; i < sealedCount; ++i) {
        const auto name = readString();
        if (!name) {
            return std::nullopt;
        }
        traits.sealed.append(*name);
    }
    m_traits.append(traits);
    return traits;
}

// Sealed members come as bare values in the order of the names in the traits. A dynamic object
// then goes on with pairs of name and value up to an empty name.
std::optional<AmfValue> Amf3Reader::readObject(int depth) {
    const auto header = readU29();
    if (!header) {
        return std::nullopt;
    }
    if (!(*header & 1)) {
        return objectReference(*header, depth);
    }
    // This is a copy of the table's entry, not a reference into it. Nested objects may append to
    // m_traits while the sealed names are being walked, which can move the table's storage.
    const auto traits = readTraits(*header);
    if (!traits) {
        return std::nullopt;
    }
    const qsizetype entry = m_objects.reserve(depth);
    AmfObject object;
    object.className = traits->className;
    for (const QString& name : traits->sealed) {
        const auto value = readValue(depth + 1);
        if (!value) {
            return std::nullopt;
        }
        object.set(name, *value);
    }
    // The flag does not change in the loop, which ends at the empty name or at an error.
    while (traits->dynamic) {
        const auto name = readString();
        if (!name) {
            return std::nullopt;
        }
        if (name->isEmpty()) {
            break;
        }
        const auto value = readValue(depth + 1);
        if (!value) {
            return std::nullopt;
        }
        object.set(*name, *value);
    }
    const AmfValue value(std::move(object));
    m_objects.complete(entry, value);
    return value;
}

// Number vectors hold raw elements of fixed width without markers, while object vectors name their
// element type and hold full values. The marker decides between the two, since the header itself
// looks the same for all four kinds.
std::optional<AmfValue> Amf3Reader::readVector(quint8 marker, int depth) {
    const auto header = readU29();
    if (!header) {
        return std::nullopt;
    }
    if (!(*header & 1)) {
        return objectReference(*header, depth);
    }
    const quint32 elements = *header >> 1;
    AmfArray array;
    array.vector = vectorKind(marker);
    const auto fixedLength = readBytes(1);
    if (!fixedLength) {
        return std::nullopt;
    }
    array.fixedLength = fixedLength->front() != 0;
    if (marker == VectorObject) {
        const auto elementType = readString();
        if (!elementType) {
            return std::nullopt;
        }
        array.elementType = *elementType;
    }
    // The smallest size of an element: 8 bytes for a double, 4 for either integer kind, and the
    // marker byte for a full value. For number vectors this is also the exact size, so once
    // countFits has passed, the loop below can read them without checking the end again.
    const qsizetype width = marker == VectorDouble ? 8 : marker == VectorObject ? 1 : 4;
    if (!countFits(elements, width)) {
        return std::nullopt;
    }
    const qsizetype entry = m_objects.reserve(depth);
    // Object elements are counted as they are read.
    if (marker != VectorObject && !count(elements)) {
        return std::nullopt;
    }
    array.dense.reserve(elements);
    for (quint32 i = 0; i < elements; ++i) {
        if (marker == VectorObject) {
            const auto value = readValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            array.dense.append(*value);
        } else if (marker == VectorDouble) {
            // Dereferenced without a test because the check on `width` above guarantees 8 bytes
            // for each element.
            array.dense.append(AmfValue(*readDouble()));
        } else {
            const quint32 bits = qFromBigEndian<quint32>(m_data + m_pos);
            m_pos += 4;
            if (marker == VectorInt) {
                array.dense.append(AmfValue(int(qint32(bits))));
            } else if (bits > quint32(std::numeric_limits<qint32>::max())) {
                array.dense.append(AmfValue(double(bits)));
            } else {
                array.dense.append(AmfValue(int(bits)));
            }
        }
    }
    const AmfValue value(std::move(array));
    m_objects.complete(entry, value);
    return value;
}

// Reads pairs of full values, key and then value, into the named members of an array. The keys
// count against the budget and the depth like any other value, and they may be complex values that
// take entries of their own.
std::optional<AmfValue> Amf3Reader::readDictionary(int depth) {
    const auto header = readU29();
    if (!header) {
        return std::nullopt;
    }
    if (!(*header & 1)) {
        return objectReference(*header, depth);
    }
    const quint32 elements = *header >> 1;
    // The byte has to be consumed to reach the first key, but its value is not kept.
    if (!readBytes(1)) { // weak-keys flag
        return std::nullopt;
    }
    // A pair takes at least two bytes, one marker for the key and one for the value.
    if (!countFits(elements, 2)) {
        return std::nullopt;
    }
    const qsizetype entry = m_objects.reserve(depth);
    AmfArray array;
    for (quint32 i = 0; i < elements; ++i) {
        const auto key = readValue(depth + 1);
        if (!key) {
            return std::nullopt;
        }
        const auto value = readValue(depth + 1);
        if (!value) {
            return std::nullopt;
        }
        const QString name = key->isNumber() ? QString::number(key->toNumber()) : key->toString();
        array.associative.append({name, *value});
    }
    const AmfValue value(std::move(array));
    m_objects.complete(entry, value);
    return value;
}

// The entry point for each value at any level. Depth, end of buffer and budget are tested before
// the marker is consumed, so containers need not repeat these checks for their elements. A depth
// equal to maxDepth is still accepted.
std::optional<AmfValue> Amf3Reader::readValue(int depth) {
    if (depth > maxDepth) {
        return fail(QStringLiteral("nesting deeper than %1").arg(maxDepth));
    }
    if (m_pos >= m_size) {
        return fail(QStringLiteral("truncated value"));
    }
    if (!count(1)) {
        return std::nullopt;
    }
    m_budget.reach(depth);
    const quint8 marker = quint8(m_data[m_pos++]);
    switch (marker) {
    case Undefined:
        return AmfValue();
    case Null:
        return AmfValue::null();
    case False:
        return AmfValue(false);
    case True:
        return AmfValue(true);
    case Integer: {
        const auto raw = readU29();
        if (!raw) {
            return std::nullopt;
        }
        // Sign-extend from 29 bits.
        const qint32 value = qint32(*raw << 3) >> 3;
        return AmfValue(int(value));
    }
    case Double: {
        const auto value = readDouble();
        return value ? std::optional<AmfValue>(AmfValue(*value)) : std::nullopt;
    }
    case String: {
        const auto text = readString();
        return text ? std::optional<AmfValue>(AmfValue(*text)) : std::nullopt;
    }
    case XmlDoc:
    case Xml:
        return readXml(depth);
    case Date:
        return readDate(depth);
    case Array:
        return readArray(depth);
    case Object:
        return readObject(depth);
    case ByteArray:
        return readByteArray(depth);
    case VectorInt:
    case VectorUInt:
    case VectorDouble:
    case VectorObject:
        return readVector(marker, depth);
    case Dictionary:
        return readDictionary(depth);
    default:
        // Steps back so that the error names the position of the marker itself and not the byte
        // after it.
        --m_pos;
        return fail(QStringLiteral("unknown marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

// The counterpart of readU29, using the fewest bytes that hold the value: 128 becomes 0x81 0x00.
// The mask keeps the low 29 bits, which is what lets write pass a negative integer: -1 becomes
// 0x1FFFFFFF and goes out as four 0xFF bytes.
void Amf3Writer::writeU29(quint32 value) {
    value &= 0x1FFFFFFF;
    if (value < 0x80) {
        m_out.append(char(value));
    } else if (value < 0x4000) {
        m_out.append(char(0x80 | (value >> 7)));
        m_out.append(char(value & 0x7F));
    } else if (value < 0x200000) {
        m_out.append(char(0x80 | (value >> 14)));
        m_out.append(char(0x80 | ((value >> 7) & 0x7F)));
        m_out.append(char(value & 0x7F));
    } else {
        // The shifts are 22, 15 and 8 instead of multiples of 7 because the last byte carries 8
        // bits. 0x200000, the first value to need this form, becomes 0x80 0xC0 0x80 0x00.
        m_out.append(char(0x80 | (value >> 22)));
        m_out.append(char(0x80 | ((value >> 15) & 0x7F)));
        m_out.append(char(0x80 | ((value >> 8) & 0x7F)));
        m_out.append(char(value & 0xFF));
    }
}

// Sends a string in full the first time and as its index after that. The number given to a new
// string is the table size before it is added, which matches the position the reader appends it
// at. The second distinct string has index 1, so its next use is the single byte 0x02.
void Amf3Writer::writeString(const QString& text) {
    if (!text.isEmpty()) {
        if (const auto known = m_strings.constFind(text); known != m_strings.cend()) {
            writeU29(*known << 1);
            return;
        }
        m_strings.insert(text, quint32(m_strings.size()));
    }
    const QByteArray utf8 = text.toUtf8();
    writeU29((quint32(utf8.size()) << 1) | 1);
    m_out.append(utf8);
}

void Amf3Writer::writeU32(quint32 value) {
    char buffer[4];
    qToBigEndian(value, buffer);
    m_out.append(buffer, 4);
}

void Amf3Writer::writeDouble(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char buffer[8];
    qToBigEndian(bits, buffer);
    m_out.append(buffer, 8);
}

// Used for the named part of arrays and for objects alike. The closing empty string is written
// even when there are no members, since the reader looks for it in both cases.
void Amf3Writer::writeMembers(std::span<const AmfMember> members) {
    for (const auto& [name, value] : members) {
        if (name.isEmpty()) {
            continue; // an empty name ends the list on the wire
        }
        writeString(name);
        write(value);
    }
    writeString(QString());
}

// Expects an array that writesAsVector has accepted; the conversions below do not check the
// elements again.
void Amf3Writer::writeVector(const AmfArray& vector) {
    m_out.append(char(vectorMarker(vector.vector)));
    writeU29((quint32(vector.dense.size()) << 1) | 1);
    m_out.append(char(vector.fixedLength ? 1 : 0));
    // Only object vectors have this field, and readVector looks for it under the same condition.
    // Sending it for a number vector would shift all the elements.
    if (vector.vector == AmfArray::Vector::Object) {
        writeString(vector.elementType);
    }
    for (const AmfValue& element : vector.dense) {
        switch (vector.vector) {
        case AmfArray::Vector::Int:
            writeU32(quint32(element.toInteger()));
            break;
        case AmfArray::Vector::UInt:
            writeU32(quint32(element.toNumber()));
            break;
        case AmfArray::Vector::Double:
            writeDouble(element.toNumber());
            break;
        // Elements of an object vector are complete values with their own markers, so they go back
        // through write.
        default:
            write(element);
        }
    }
}

// The count of dense elements goes first and the elements last, with the named members between
// them, in the order readArray expects.
void Amf3Writer::writeArray(const AmfArray& array) {
    if (writesAsVector(array)) {
        writeVector(array);
        return;
    }
    m_out.append(char(Array));
    writeU29((quint32(array.dense.size()) << 1) | 1);
    writeMembers(array.associative);
    for (const AmfValue& item : array.dense) {
        write(item);
    }
}

void Amf3Writer::write(const AmfValue& value) {
    switch (value.type()) {
    case AmfValue::Type::Undefined:
        m_out.append(char(Undefined));
        break;
    case AmfValue::Type::Null:
        m_out.append(char(Null));
        break;
    case AmfValue::Type::Boolean:
        m_out.append(char(value.toBool() ? True : False));
        break;
    case AmfValue::Type::Integer: {
        const qint32 i = value.toInteger();
        if (i < minInteger || i > maxInteger) {
            m_out.append(char(Double));
            // The double holds any 32-bit integer exactly, so only the type changes: 268435456 is
            // read back as a double.
            writeDouble(i);
        } else {
            m_out.append(char(Integer));
            writeU29(quint32(i));
        }
        break;
    }
    case AmfValue::Type::Double:
        m_out.append(char(Double));
        writeDouble(value.toNumber());
        break;
    case AmfValue::Type::String:
        m_out.append(char(String));
        writeString(value.toString());
        break;
    case AmfValue::Type::Date:
        m_out.append(char(Date));
        // An inline header with nothing in its upper bits, as a date has no length.
        writeU29(1);
        writeDouble(value.toDate());
        break;
    case AmfValue::Type::Xml: {
        // Written directly and not through writeString: the reader keeps no XML text in its string
        // table, so an entry made here would put the later string indexes out of step.
        const QByteArray utf8 = value.toString().toUtf8();
        m_out.append(char(Xml));
        writeU29((quint32(utf8.size()) << 1) | 1);
        m_out.append(utf8);
        break;
    }
    case AmfValue::Type::ByteArray: {
        const QByteArray bytes = value.toByteArray();
        m_out.append(char(ByteArray));
        writeU29((quint32(bytes.size()) << 1) | 1);
        m_out.append(bytes);
        break;
    }
    case AmfValue::Type::Object: {
        const AmfObject& object = value.toObject();
        m_out.append(char(Object));
        // Since no member is sent as sealed, the traits never differ in more than the class name,
        // and all members follow as pairs of name and value. 0x0B has bits 0, 1 and 3 set and a
        // sealed count of 0.
        writeU29(0x0B); // inline object, inline traits, dynamic, no sealed members
        writeString(object.className);
        writeMembers(object.members);
        break;
    }
    case AmfValue::Type::Array:
        writeArray(value.toArray());
        break;
    }
}

namespace amf3 {
QByteArray encode(const AmfValue& value) {
    Amf3Writer writer;
    writer.write(value);
    return writer.data();
}

// Accepts exactly one value that fills the whole buffer. `error` may be null, and it is left
// untouched on success.
std::optional<AmfValue> decode(const QByteArray& data, QString* error) {
    Amf3Reader reader(data);
    auto value = reader.read();
    if (value && !reader.atEnd()) {
        // The reader itself has succeeded and has no message for leftover bytes, so the value is
        // dropped and the message is made here.
        value.reset();
        if (error) {
            *error = QStringLiteral("AMF3: %1 bytes after the value")
                         .arg(data.size() - reader.position());
        }
        return value;
    }
    if (!value && error) {
        *error = reader.error();
    }
    return value;
}
} // namespace amf3

} // namespace rtmp
