#include "Amf0.h"
#include "SharedObjectMessage.h"
#include "support/AllocationCounter.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using rtmp::AmfArray;
using rtmp::AmfObject;
using rtmp::AmfValue;

Q_DECLARE_METATYPE(rtmp::AmfValue)

namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

AmfObject object(std::initializer_list<rtmp::AmfMember> members) {
    AmfObject o;
    for (const auto& member : members) {
        o.set(member.first, member.second);
    }
    return o;
}

QByteArray fuzzSeed(const QString& name) {
    QFile file(qEnvironmentVariable("BRIZZOLAN_SOURCE_DIR") + "/tests/fuzz/seeds/fuzz_amf0/" +
               name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray u32(quint32 value) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A strict array of an object holding `length` bytes of text, then
// `references` references to that object.
QByteArray textReferences(quint16 length, int references) {
    QByteArray bytes = hex("0a") + u32(quint32(references + 1)) + hex("03 0001 73 02");
    bytes += char(length >> 8);
    bytes += char(length & 0xFF);
    bytes += QByteArray(length, 'x') + hex("0000 09");
    for (int i = 0; i < references; ++i) {
        bytes += hex("07 0001"); // the array is value 0, the object value 1
    }
    return bytes;
}

// `amf0` nested objects whose innermost member switches to AMF3 for `amf3`
// nested arrays around a null.
QByteArray nestedThroughSwitch(int amf0, int amf3) {
    return hex("03 0001 61").repeated(amf0) + hex("11") + hex("09 03 01").repeated(amf3) +
           hex("01") + hex("0000 09").repeated(amf0);
}

// [x, r]: x, at depth 1, holds strict arrays down to the depth bound, and r
// refers to it (value 1) from inside `wrapping` more arrays.
QByteArray referenceNesting(int wrapping) {
    return hex("0a 00000002") + hex("0a 00000001").repeated(rtmp::Amf0Reader::maxDepth - 1) +
           hex("0a 00000000") + hex("0a 00000001").repeated(wrapping) + hex("07 0001");
}

AmfValue nested(int depth) {
    AmfValue value = AmfValue(1.0);
    for (int i = 0; i < depth; ++i) {
        value = AmfValue(object({{"n", value}}));
    }
    return value;
}
} // namespace

class TestAmf0 : public QObject {
    Q_OBJECT

private slots:
    // Byte sequences written out by hand from the AMF0 format description;
    // "canonical" rows are also what our writer must produce.
    void decodesWireBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<AmfValue>("expected");
        QTest::addColumn<bool>("canonical");

        QTest::newRow("number 1") << hex("00 3ff0000000000000") << AmfValue(1.0) << true;
        QTest::newRow("number -2.5") << hex("00 c004000000000000") << AmfValue(-2.5) << true;
        QTest::newRow("true") << hex("01 01") << AmfValue(true) << true;
        QTest::newRow("boolean any non-zero") << hex("01 7f") << AmfValue(true) << false;
        QTest::newRow("string app") << hex("02 0003 617070") << AmfValue("app") << true;
        QTest::newRow("utf-8 string")
            << hex("02 0002 c3a9") << AmfValue(QString::fromUtf8("é")) << true;
        QTest::newRow("null") << hex("05") << AmfValue::null() << true;
        QTest::newRow("undefined") << hex("06") << AmfValue() << true;
        QTest::newRow("unsupported reads as undefined") << hex("0d") << AmfValue() << false;
        QTest::newRow("object") << hex("03 0001 61 003ff0000000000000 0001 62 0100 000009")
                                << AmfValue(object({{"a", 1.0}, {"b", false}})) << true;
        QTest::newRow("empty object") << hex("03 000009") << AmfValue(AmfObject()) << true;
        AmfObject typed = object({{"x", "y"}});
        typed.className = "Pt";
        QTest::newRow("typed object")
            << hex("10 0002 5074 0001 78 02 0001 79 000009") << AmfValue(typed) << true;
        AmfArray strict;
        strict.dense = {AmfValue(1.0), AmfValue("z")};
        QTest::newRow("strict array")
            << hex("0a 00000002 003ff0000000000000 02 0001 7a") << AmfValue(strict) << true;
        AmfArray ecma;
        ecma.ecma = true;
        ecma.associative = {{"k", AmfValue(true)}};
        QTest::newRow("ecma array")
            << hex("08 00000001 0001 6b 0101 000009") << AmfValue(ecma) << true;
        // Writers disagree on the ECMA count: it must not matter.
        QTest::newRow("ecma array, wrong count")
            << hex("08 00000000 0001 6b 0101 000009") << AmfValue(ecma) << false;
        AmfArray indexed;
        indexed.ecma = true;
        indexed.dense = {AmfValue("a"), AmfValue("b")};
        QTest::newRow("ecma array with indices")
            << hex("08 00000002 0001 30 02 0001 61 0001 31 02 0001 62 000009") << AmfValue(indexed)
            << true;
        QTest::newRow("date") << hex("0b 4276f5e66e800000 0000") << AmfValue::date(1.5778368e12)
                              << true;
        QTest::newRow("long string") << hex("0c 00000003 616263") << AmfValue("abc") << false;
        QTest::newRow("xml document")
            << hex("0f 00000004 3c612f3e") << AmfValue::xml("<a/>") << true;
        // The second member refers back to the first object (index 1, the
        // outer one being 0).
        const AmfValue inner(object({{"v", 2.0}}));
        QTest::newRow("reference")
            << hex("03 0001 61 03 0001 76 00 4000000000000000 000009 0001 62 07 0001 000009")
            << AmfValue(object({{"a", inner}, {"b", inner}})) << false;
        QTest::newRow("amf3 integer") << hex("11 04 05") << AmfValue(5) << false;
        QTest::newRow("amf3 byte array")
            << hex("11 0c 07 010203") << AmfValue::byteArray(hex("010203")) << true;
        AmfArray vector;
        vector.vector = AmfArray::Vector::Int;
        vector.dense = {AmfValue(-1), AmfValue(2)};
        QTest::newRow("amf3 int vector")
            << hex("11 0d 05 00 ffffffff 00000002") << AmfValue(vector) << true;
    }

    void decodesWireBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(AmfValue, expected);
        QFETCH(bool, canonical);
        QString error;
        const auto values = rtmp::amf0::decodeAll(bytes, &error);
        QVERIFY2(values.has_value(), qPrintable(error));
        QCOMPARE(values->size(), 1);
        QVERIFY(values->first() == expected);
        if (canonical) {
            QCOMPARE(rtmp::amf0::encode(expected).toHex(' '), bytes.toHex(' '));
        }
    }

    void integersBecomeNumbers() {
        const auto values = rtmp::amf0::decodeAll(rtmp::amf0::encode(AmfValue(0xFFFFFF)));
        QVERIFY(values && values->size() == 1);
        QCOMPARE(values->first().type(), AmfValue::Type::Double);
        QCOMPARE(values->first().toNumber(), double(0xFFFFFF));
    }

    void longTextUsesLongString() {
        const QString text(70000, QLatin1Char('x'));
        const QByteArray bytes = rtmp::amf0::encode(AmfValue(text));
        QCOMPARE(quint8(bytes[0]), quint8(0x0C));
        const auto values = rtmp::amf0::decodeAll(bytes);
        QVERIFY(values && values->first().toString() == text);
    }

    // Strings of one message share storage; each must still behave as a
    // string of its own once the message and the other strings are gone.
    void decodedStringsOutliveTheirMessage() {
        QList<AmfValue> written;
        for (const char* text : {"first", "second", "Zoë", "third"}) {
            written.append(AmfValue(object({{"UserName", QString::fromUtf8(text)}})));
        }
        auto bytes = std::make_unique<QByteArray>(rtmp::amf0::encode(written));
        auto values = rtmp::amf0::decodeAll(*bytes);
        bytes.reset();
        QVERIFY(values && values->size() == 4);
        QString first = values->at(0)["UserName"].toString();
        QString second = values->at(1)["UserName"].toString();
        QString name = values->at(0).toObject().members.at(0).first;
        QCOMPARE(values->at(2)["UserName"].toString(), QString::fromUtf8("Zoë"));
        // Changing one string while its neighbours live leaves them whole.
        first.append(QStringLiteral(" and more text than its place holds"));
        QCOMPARE(first, QStringLiteral("first and more text than its place holds"));
        QCOMPARE(second, QStringLiteral("second"));
        QCOMPARE(values->at(3)["UserName"].toString(), QStringLiteral("third"));
        values.reset();
        // The last string of its block may grow in place.
        first.clear();
        second.append(QStringLiteral("-grown"));
        second.prepend(QStringLiteral("pre-"));
        QCOMPARE(second, QStringLiteral("pre-second-grown"));
        QCOMPARE(QStringView(second.utf16()), QStringLiteral("pre-second-grown"));
        name.append(u'!');
        QCOMPARE(name, QStringLiteral("UserName!"));
        const auto again = rtmp::amf0::decodeAll(rtmp::amf0::encode(written));
        QCOMPARE(again->at(0).toObject().members.at(0).first, QStringLiteral("UserName"));
    }

    // The objects and arrays of one message share storage too, references
    // among them included: any one of them is whole once the others, the
    // message and its reader are gone.
    void decodedObjectsOutliveEachOther() {
        // [record, [1, "two"], reference to the record, reference to the array]
        const QByteArray bytes = hex("03 0008 557365724e616d65 02 0005 66697273 74 0000 09"
                                     "0a 00000002 00 3ff0000000000000 02 0003 74776f"
                                     "07 0000 07 0001");
        auto values = rtmp::amf0::decodeAll(bytes);
        QVERIFY(values && values->size() == 4);
        const AmfValue record = values->at(2);
        const AmfValue array = values->at(3);
        values.reset();
        QCOMPARE(record, AmfValue(object({{"UserName", "first"}})));
        QCOMPARE(array.toArray().dense, (QList<AmfValue>{1.0, "two"}));
        // A copy that changes leaves the shared one as it was.
        AmfObject changed = record.toObject();
        changed.set("UserName", "second");
        QCOMPARE(record["UserName"].toString(), QStringLiteral("first"));
        QCOMPARE(changed.value("UserName").toString(), QStringLiteral("second"));
    }

    // The members of the records at the top of a message are kept beside
    // the records, many to a block, and a record's members may have to move
    // while it is read; every record must come out as written, and a copy
    // of one must stay whole once the message's values are gone.
    void decodedRecordsKeepTheirMembers() {
        QList<AmfValue> written;
        for (int i = 0; i < 200; ++i) {
            AmfObject record;
            // From 0 to 39 members, so that records end at every place in a
            // block and some are larger than what a block began with.
            for (int m = 0; m < i % 40; ++m) {
                record.set(QStringLiteral("field%1").arg(m),
                           m % 2 ? AmfValue(QStringLiteral("text %1 of %2").arg(m).arg(i))
                                 : AmfValue(double(i * 100 + m)));
            }
            written.append(AmfValue(record));
        }
        // A reference to a record, as a value of its own and as a member.
        written.append(written[45]);
        written.append(AmfValue(object({{"again", written[45]}})));
        QByteArray bytes = rtmp::amf0::encode(written);
        bytes.chop(int(rtmp::amf0::encode(written.mid(200)).size()));
        bytes += hex("07 002d") + hex("03 0005 616761696e 07 002d 0000 09");
        auto decoded = rtmp::amf0::decodeAll(bytes);
        QVERIFY(decoded);
        QVERIFY(*decoded == written);
        const AmfObject copy = decoded->at(79).toObject();
        const AmfValue kept = decoded->at(120);
        const AmfValue reference = decoded->at(201);
        decoded.reset();
        QCOMPARE(AmfValue(copy), written[79]);
        QCOMPARE(kept, written[120]);
        QCOMPARE(reference["again"], written[45]);
    }

    // Each object's members are reserved at the size of the last object's;
    // a nest of empty objects after a large one, with much of the message
    // still to come, must not reserve that size at every level.
    void memberGuessesStayInProportion() {
        if (!AllocationCounter::available()) {
            QSKIP("allocations cannot be counted in this build");
        }
        const int members = 20000;
        const int depth = rtmp::Amf0Reader::maxDepth - 1;
        const QByteArray filler(members * 4, 'x');
        const QByteArray bytes = hex("03") + hex("0001 61 05").repeated(members) + hex("0000 09") +
                                 hex("03 0001 61").repeated(depth) + hex("05") +
                                 hex("0000 09").repeated(depth) + hex("0c") +
                                 u32(quint32(filler.size())) + filler;
        // The large object's list as it grows, the text, and slack.
        const quint64 bound = 8 * quint64(members) * sizeof(rtmp::AmfMember) + 4 * filler.size();
        AllocationCounter allocations;
        const auto values = rtmp::amf0::decodeAll(bytes);
        QVERIFY(values && values->size() == 3);
        QVERIFY2(allocations.bytes() <= bound,
                 qPrintable(QStringLiteral("%1 bytes allocated for %2 bytes of input")
                                .arg(allocations.bytes())
                                .arg(bytes.size())));
    }

    void connectCommandRoundTrips() {
        AmfObject record = object({{"UserName", QString::fromUtf8("Zoë")},
                                   {"myAge", 18.0},
                                   {"safeCam", true},
                                   {"empty", QString()}});
        const QList<AmfValue> values = {"connect",
                                        1.0,
                                        AmfValue(object({{"app", "chat/lobby"}})),
                                        AmfValue(record),
                                        AmfValue::null(),
                                        AmfValue(nested(20))};
        const auto decoded = rtmp::amf0::decodeAll(rtmp::amf0::encode(values));
        QVERIFY(decoded.has_value());
        QVERIFY(*decoded == values);
    }

    void rejectsMalformedInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated number") << hex("00 3ff0");
        QTest::newRow("string longer than buffer") << hex("02 ffff 61");
        QTest::newRow("long string longer than buffer") << hex("0c 7fffffff 61");
        QTest::newRow("strict array count beyond buffer") << hex("0a ffffffff 05");
        QTest::newRow("object without end") << hex("03 0001 61 05");
        QTest::newRow("reference out of range") << hex("07 0000");
        QTest::newRow("reference to itself") << hex("03 0001 61 07 0000 000009");
        QTest::newRow("object end at top level") << hex("09");
        QTest::newRow("movie clip") << hex("04");
        QTest::newRow("record set") << hex("0e");
        QTest::newRow("unknown marker") << hex("42");
        QTest::newRow("truncated amf3") << hex("11 06");
        QTest::newRow("truncated date") << hex("0b 4276f5e66e800000");
        QTest::newRow("too deep") << rtmp::amf0::encode(nested(rtmp::Amf0Reader::maxDepth + 2));
        QByteArray deepArrays;
        for (int i = 0; i < 10000; ++i) {
            deepArrays += hex("0a 00000001");
        }
        QTest::newRow("deep strict arrays") << deepArrays + hex("05");

        // a0 = [] and each next one [prev, prev] by reference: a few hundred
        // bytes standing for 2^60 values.
        QByteArray doubling = hex("0a 00000000");
        for (int i = 1; i < 60; ++i) {
            doubling += hex("0a 00000002");
            const char reference[] = {char(0x07), char(0), char(i - 1)};
            doubling.append(reference, 3).append(reference, 3);
        }
        QTest::newRow("references that double at each level") << doubling;

        // 600 references to 60,000 characters: few values, but 72 MB of text.
        QTest::newRow("long text referenced again and again") << textReferences(60000, 600);
        // Each bound holds within either format but not for the tree: found
        // by fuzzing, as these once decoded but could not be written again.
        QTest::newRow("nested through the AMF3 switch")
            << fuzzSeed("depth-through-amf3-switch.amf0");
        QTest::newRow("values through the AMF3 switch")
            << fuzzSeed("values-through-amf3-switch.amf0");
        QTest::newRow("a reference nesting its value past the bound") << referenceNesting(1);
    }

    void rejectsMalformedInput() {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(!rtmp::amf0::decodeAll(bytes, &error).has_value());
        QVERIFY(!error.isEmpty());
    }

    void acceptsNestingAtTheLimit() {
        QVERIFY(rtmp::amf0::decodeAll(rtmp::amf0::encode(nested(rtmp::Amf0Reader::maxDepth))));
        const int half = rtmp::Amf0Reader::maxDepth / 2;
        QVERIFY(rtmp::amf0::decodeAll(nestedThroughSwitch(half, half)));
        QVERIFY(!rtmp::amf0::decodeAll(nestedThroughSwitch(half, half + 1)));
        QVERIFY(rtmp::amf0::decodeAll(referenceNesting(0)));
    }

    void acceptsTextReferencedWithinTheBound() {
        const auto values = rtmp::amf0::decodeAll(textReferences(60000, 200));
        QVERIFY(values);
        QCOMPARE(values->first().toArray().dense.size(), 201);
    }

    // A shared object message carries many events, each read on its own;
    // together they are one message and have one bound.
    void sharedObjectEventsShareTheBound() {
        QByteArray payload = hex("0001 6f 00000001 00000000 00000000");
        const QByteArray change = hex("0001 6b") + textReferences(30000, 250);
        for (int i = 0; i < 3; ++i) {
            payload +=
                char(rtmp::SharedObjectMessage::Change) + u32(quint32(change.size())) + change;
        }
        rtmp::RtmpMessage message;
        message.type = rtmp::RtmpMessage::Amf0SharedObject;
        message.payload = payload;
        QString error;
        QVERIFY(!rtmp::SharedObjectMessage::decode(message, &error));
        QVERIFY2(error.contains("bytes"), qPrintable(error));

        message.payload = payload.left(payload.size() - 2 * (5 + change.size()));
        QVERIFY2(rtmp::SharedObjectMessage::decode(message, &error), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestAmf0)
#include "tst_amf0.moc"
