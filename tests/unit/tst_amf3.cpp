/*
 * Checks the AMF3 encoder and decoder against each other and against hand-written bytes. Values
 * built in code go through encode and decode and must come back equal, while hex buffers go
 * through decode and, for the vectors, back through encode to the same bytes. Buffers that are
 * malformed, cut short, nested too deep or that stand for far more data than they hold must give
 * no value. Each decode call starts with empty reference tables, so the indexes in a buffer count
 * from its own first string, object or traits.
 */
#include "Amf3.h"

#include <QTest>

using rtmp::AmfArray;
using rtmp::AmfObject;
using rtmp::AmfValue;

// QTest stores row data by metatype, so a column of AmfValue needs the type declared to Qt.
Q_DECLARE_METATYPE(rtmp::AmfValue)

namespace {
AmfObject profileLike() {
    AmfObject o;
    o.set("agreement", true);
    o.set("soundsOn", false);
    o.set("myColor", int(0x9C9C9C));
    o.set("ratio", 0.25);
    // The text is 14 UTF-16 units but 17 bytes in UTF-8, so a length written in the wrong unit
    // would spoil the round trip.
    o.set("UserName", QString::fromUtf8("Ana Cláudia 🌸"));
    o.set("empty", QString());
    return o;
}
} // namespace

class TestAmf3 : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsTypes_data() {
        QTest::addColumn<AmfValue>("value");
        QTest::newRow("true") << AmfValue(true);
        QTest::newRow("false") << AmfValue(false);
        QTest::newRow("null") << AmfValue::null();
        QTest::newRow("undefined") << AmfValue();
        QTest::newRow("small int") << AmfValue(5);
        // Integers travel as 29-bit two's complement, so the reader has to extend the sign to get
        // -1 back.
        QTest::newRow("negative int") << AmfValue(-1);
        // 0xFFFFFF needs 24 bits, more than the 21 that three bytes carry, so this row takes the
        // four-byte form.
        QTest::newRow("white colour") << AmfValue(int(0xFFFFFF));
        // 268435455, the top of the signed 29-bit range; integersOutsideTheRangeBecomeDoubles
        // takes the next value up.
        QTest::newRow("largest int29") << AmfValue((1 << 28) - 1);
        QTest::newRow("double") << AmfValue(3.5);
        QTest::newRow("text") << AmfValue("hello");
        QTest::newRow("date") << AmfValue::date(1.7e12);
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("bytes") << AmfValue::byteArray(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("profile object") << AmfValue(profileLike());
        AmfObject nested;
        nested.set("inner", AmfValue(profileLike()));
        nested.set("again", AmfValue(profileLike())); // repeated names go by reference
        QTest::newRow("nested objects") << AmfValue(nested);
        AmfArray array;
        array.dense = {AmfValue(1), AmfValue("two"), AmfValue(3.0)};
        // In AMF3 the named pairs come before the dense items and end with an empty key, so a
        // mixed array tests that both parts are kept apart.
        array.associative = {{"key", AmfValue(true)}};
        QTest::newRow("mixed array") << AmfValue(array);
    }

    void roundTripKeepsTypes() {
        QFETCH(AmfValue, value);
        QString error;
        const auto decoded = rtmp::amf3::decode(rtmp::amf3::encode(value), &error);
        QVERIFY2(decoded.has_value(), qPrintable(error));
        // Compared on its own first, so that a change of type is reported as such and not just as
        // unequal values.
        QCOMPARE(decoded->type(), value.type());
        QVERIFY(*decoded == value);
    }

    void integersOutsideTheRangeBecomeDoubles() {
        // 1 << 28 is 268435456, one past the largest 29-bit signed integer. The encoder has to
        // change to a double, which holds this number exactly.
        const auto decoded = rtmp::amf3::decode(rtmp::amf3::encode(AmfValue(1 << 28)));
        QVERIFY(decoded);
        QCOMPARE(decoded->type(), AmfValue::Type::Double);
        QCOMPARE(decoded->toNumber(), double(1 << 28));
    }

    // Hand-written buffers in the shapes other writers produce: references of
    // every table, sealed traits, and the four-byte integer form.
    void decodesForeignShapes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<AmfValue>("expected");
        // After the marker 04, three bytes give 7 bits each and the fourth gives all 8. That makes
        // 29 ones, which is -1 when read as signed.
        QTest::newRow("four-byte integer") << QByteArray::fromHex("04ffffffff") << AmfValue(-1);
        // The high bit of 81 says that another byte follows: 1 * 128 + 0 = 128.
        QTest::newRow("two-byte integer") << QByteArray::fromHex("048100") << AmfValue(128);

        // [ "ab", "ab" by reference ]
        AmfArray strings;
        // 09 05 01 opens an array of 2 (count << 1 | 1) with no named pairs. 06 05 61 62 is "ab"
        // inline, and 06 00 refers to string 0. The empty key in the header takes no place in the
        // string table, otherwise "ab" would be string 1.
        strings.dense = {AmfValue("ab"), AmfValue("ab")};
        QTest::newRow("string reference") << QByteArray::fromHex("09050106056162"
                                                                 "0600")
                                          << AmfValue(strings);

        // Two objects of one sealed class "P" {n}, the second by traits
        // reference, then the first again by object reference.
        AmfObject p;
        p.className = "P";
        p.set("n", 1);
        AmfObject q = p;
        q.set("n", 2);
        AmfArray objects;
        // 13 is an inline object with inline traits, not dynamic, with one sealed member (13 hex
        // >> 4 = 1). 0a 01 is a new object using traits 0, and 0a 02 refers to object 1, because
        // the array itself is object 0.
        objects.dense = {AmfValue(p), AmfValue(q), AmfValue(p)};
        QTest::newRow("traits and object references") << QByteArray::fromHex("0907010a130350036e"
                                                                             "0401"
                                                                             "0a01"
                                                                             "0402"
                                                                             "0a02")
                                                      << AmfValue(objects);

        AmfArray uints;
        uints.vector = AmfArray::Vector::UInt;
        uints.fixedLength = true;
        // The second element is ffffffff, which an int cannot hold, so it is expected as a double;
        // 7 stays an int.
        uints.dense = {AmfValue(7), AmfValue(4294967295.0)};
        QTest::newRow("uint vector beyond the int range") << QByteArray::fromHex("0e0501"
                                                                                 "00000007"
                                                                                 "ffffffff")
                                                          << AmfValue(uints);
    }

    void decodesForeignShapes() {
        QFETCH(QByteArray, bytes);
        QFETCH(AmfValue, expected);
        QString error;
        const auto decoded = rtmp::amf3::decode(bytes, &error);
        QVERIFY2(decoded.has_value(), qPrintable(error));
        QVERIFY(*decoded == expected);
    }

    // The elements of a number vector are bare numbers, not values: as an
    // array, a vector at the depth bound would be written a level too deep
    // to be read again.
    void vectorsWriteBackAsRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("int vector") << QByteArray::fromHex("0d0500ffffffff00000002");
        QTest::newRow("fixed uint vector") << QByteArray::fromHex("0e0301ffffffff");
        QTest::newRow("double vector") << QByteArray::fromHex("0f0300400c000000000000");
        // Vector.<a.B> of 1 and an empty object.
        QTest::newRow("object vector with its element type") << QByteArray::fromHex("100500"
                                                                                    "07612e42"
                                                                                    "0401"
                                                                                    "0a0b0101");
        // Each 10 03 00 01 is an object vector of one element, not fixed, with an empty type name.
        // The next vector is that element, and the innermost one is an int vector holding the bare
        // number 1.
        QTest::newRow("vectors nested to the depth bound")
            << QByteArray::fromHex("10030001").repeated(rtmp::Amf3Reader::maxDepth) +
                   QByteArray::fromHex("0d030000000001");
    }

    void vectorsWriteBackAsRead() {
        QFETCH(QByteArray, bytes);
        QString error;
        const auto decoded = rtmp::amf3::decode(bytes, &error);
        QVERIFY2(decoded.has_value(), qPrintable(error));
        // Bytes are compared rather than values, so the vector kind, the fixed flag and the
        // element type must all survive. The hex form makes a mismatch readable.
        QCOMPARE(rtmp::amf3::encode(*decoded).toHex(' '), bytes.toHex(' '));
    }

    void vectorsWhoseElementsNoLongerFitBecomeArrays() {
        AmfArray vector;
        vector.vector = AmfArray::Vector::Int;
        // An Int vector has room only for bare 32-bit numbers, so the string forces the encoder to
        // write the whole list as an ordinary array. The elements are kept and the vector kind is
        // given up.
        vector.dense = {AmfValue(1), AmfValue("two")};
        const auto decoded = rtmp::amf3::decode(rtmp::amf3::encode(AmfValue(vector)));
        QVERIFY(decoded);
        AmfArray array;
        array.dense = vector.dense;
        QVERIFY(*decoded == AmfValue(array));
    }

    // A reference stands for its whole value where it is, so the value
    // counts against the depth bound from there: otherwise a value read
    // within the bound could be written only deeper than it.
    void referencesNestTheirValueWhereTheyStand_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fits");
        // [x, r] where x, at depth 1, holds arrays down to the bound and r
        // refers to x (object 1), itself or from inside one more array.
        const QByteArray x =
            QByteArray::fromHex("090301").repeated(rtmp::Amf3Reader::maxDepth - 1) +
            QByteArray::fromHex("090101");
        // x is maxDepth arrays one inside the other, so its innermost array lies exactly on the
        // bound. The reference is 09 02, object 1, because the outer array took index 0 before x
        // was read.
        QTest::newRow("at the bound")
            << QByteArray::fromHex("090501") + x + QByteArray::fromHex("0902") << true;
        // The extra 09 03 01 puts the reference at depth 2. The value it stands for then ends one
        // level past the bound, although the bytes here are only a few levels deep.
        QTest::newRow("one level past the bound") << QByteArray::fromHex("090501") + x +
                                                         QByteArray::fromHex("090301"
                                                                             "0902")
                                                  << false;
    }

    void referencesNestTheirValueWhereTheyStand() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fits);
        QString error;
        const auto decoded = rtmp::amf3::decode(bytes, &error);
        QCOMPARE(decoded.has_value(), fits);
        if (!fits) {
            // The text has to name the depth, so that the row cannot pass by failing for some
            // other cause.
            QVERIFY(error.contains("deeper than"));
            return;
        }
        // The values are compared, not the buffers, since the encoder need not choose the same
        // references as the bytes that were read.
        const auto again = rtmp::amf3::decode(rtmp::amf3::encode(*decoded), &error);
        QVERIFY2(again.has_value(), qPrintable(error));
        QVERIFY(*again == *decoded);
    }

    void rejectsMalformedBuffers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown marker") << QByteArray::fromHex("7f");
        QTest::newRow("truncated double") << QByteArray::fromHex("05400000");
        // The length decodes to 268435391 with a single byte left, so it has to be checked against
        // the rest of the buffer before it is used.
        QTest::newRow("string longer than buffer") << QByteArray::fromHex("06ffffff7f41");
        QTest::newRow("array count beyond buffer") << QByteArray::fromHex("09ffffff7f01");
        // An even number is a reference and its index is the number >> 1, so 02 asks for string 1
        // while the table is still empty.
        QTest::newRow("string reference out of range") << QByteArray::fromHex("0602");
        QTest::newRow("object reference out of range") << QByteArray::fromHex("0a04");
        // 05 has the low bit set for an inline object and the next bit clear for a traits
        // reference, here to index 1, which does not exist.
        QTest::newRow("traits reference out of range") << QByteArray::fromHex("0a05");
        // The body of an externalizable object has a layout known only to its class, so a general
        // reader cannot tell where it ends.
        QTest::newRow("externalizable") << QByteArray::fromHex("0a0703410000");
        // The one element refers to object 0, the array that is still being read, so the value
        // would contain itself without end.
        QTest::newRow("self-reference") << QByteArray::fromHex("0903010a00");
        // The first 01 is a complete null. A second byte after it must be refused, not ignored.
        QTest::newRow("trailing bytes") << QByteArray::fromHex("0101");
        QTest::newRow("vector count beyond buffer") << QByteArray::fromHex("0dffffff7f0000000001");
        QByteArray deep;
        // Every pass opens one more array of a single element, and the null below closes the
        // innermost. The row relies on maxDepth being well under 1000.
        for (int i = 0; i < 1000; ++i) {
            deep.append(QByteArray::fromHex("0903"
                                            "01"));
        }
        deep.append(char(0x01));
        QTest::newRow("deep nesting") << deep;

        // [a0, a1, ... a59] with a0 = [] and each next one [prev, prev] by
        // reference: under 400 bytes standing for 2^60 values.
        QByteArray doubling = QByteArray::fromHex("0979"
                                                  "01"
                                                  "090101");
        for (int i = 1; i < 60; ++i) {
            doubling.append(QByteArray::fromHex("090501"));
            // The outer array is object 0 and a0 is object 1, so the previous array is object i.
            // Shifted left with the low bit clear it becomes a reference, and at i = 59 it is 118,
            // which still fits the one-byte form.
            const char reference[] = {char(0x09), char(i << 1)};
            doubling.append(reference, 2).append(reference, 2);
        }
        QTest::newRow("references that double at each level") << doubling;

        // One 64000-byte array, then 2000 references to it.
        QByteArray blob = QByteArray::fromHex("099f23"
                                              "01"
                                              "0c87e801");
        // The header announces 2001 elements and 64000 bytes inline. Each following 0c 02 costs
        // two bytes but stands for all 64000, so about 68,000 bytes of input would expand to some
        // 128 million.
        blob.append(QByteArray(64000, 'x'));
        for (int i = 0; i < 2000; ++i) {
            blob.append(QByteArray::fromHex("0c02"));
        }
        QTest::newRow("a large byte array referenced again and again") << blob;

        // One 60,000-character string, then 600 string references to it.
        QByteArray text = QByteArray::fromHex("098933" // 601 elements
                                              "01"
                                              "0687a941"); // 60000 bytes inline
        // The same expansion through the string table: 600 references to string 0 stand for 36
        // million characters, so strings have to count towards the limit as byte arrays do.
        text.append(QByteArray(60000, 't'));
        for (int i = 0; i < 600; ++i) {
            text.append(QByteArray::fromHex("0600"));
        }
        QTest::newRow("a long string referenced again and again") << text;
    }

    void rejectsMalformedBuffers() {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(!rtmp::amf3::decode(bytes, &error).has_value());
        QVERIFY(!error.isEmpty());
    }

    void everyTruncationFailsCleanly() {
        // An object ends with the empty key after its last member, so no shorter prefix is a
        // complete value. The loop tries each length from 0 up to one byte short of the whole, and
        // a failure prints that length.
        const QByteArray whole = rtmp::amf3::encode(AmfValue(profileLike()));
        for (qsizetype n = 0; n < whole.size(); ++n) {
            QVERIFY2(!rtmp::amf3::decode(whole.left(n)), qPrintable(QString::number(n)));
        }
    }
};

QTEST_GUILESS_MAIN(TestAmf3)
#include "tst_amf3.moc"
