/*
 * Times AMF3 decoding and encoding of one fixed profile record, a mix of booleans, an integer and
 * strings. Both benchmarks take the same profile() value, so their figures describe the same data.
 */
#include "Amf3.h"

#include <QTest>

using rtmp::AmfObject;
using rtmp::AmfValue;

// The profile is read before every sound and on every incoming call, so its
// decode must stay far below a frame's time.
class BenchAmf3 : public QObject {
    Q_OBJECT

    static AmfValue profile() {
        AmfObject o;
        for (const char* key : {"agreement", "isFlagged", "showFlags", "soundsOn", "acceptCalls",
                                "acceptPrivateMessages", "authUser"}) {
            o.set(key, true);
        }
        o.set("myColor", int(0x9C9C9C));
        o.set("UserName", "@someone_with_a_name");
        o.set("UserEmail", "someone@example.com");
        o.set("myGender", "female");
        o.set("myCountry", "Italy");
        o.set("myCountryCode", "IT");
        return AmfValue(o);
    }

private slots:
    void decodeProfile() {
        // Encoded once outside the measured loop, so only decoding is timed.
        const QByteArray bytes = rtmp::amf3::encode(profile());
        QBENCHMARK {
            const auto value = rtmp::amf3::decode(bytes);
            QVERIFY(value);
        }
    }

    void encodeProfile() {
        // Built beforehand, so filling the object does not count towards the encoding time.
        const AmfValue value = profile();
        QBENCHMARK {
            QVERIFY(!rtmp::amf3::encode(value).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(BenchAmf3)
#include "bench_amf3.moc"
