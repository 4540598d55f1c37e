// Which OpenGL drivers draw on the CPU, by the names they give: those get
// the player's picture window drawn without OpenGL.
#include "SoftwareGraphics.h"

#include <QTest>

class TestSoftwareGraphics : public QObject {
    Q_OBJECT

private slots:
    void renderers_data() {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("Mesa llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("Mesa softpipe") << "softpipe" << true;
        QTest::newRow("old Mesa swrast") << "Software Rasterizer" << true;
        QTest::newRow("SwiftShader") << "Google SwiftShader" << true;
        QTest::newRow("Windows' fallback") << "Microsoft Basic Render Driver" << true;
        QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        QTest::newRow("AMD") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)" << false;
        QTest::newRow("NVIDIA") << "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2" << false;
        QTest::newRow("virtual GPU") << "virgl (Mesa Intel(R) Xe Graphics)" << false;
        QTest::newRow("no driver") << "" << false;
    }
    void renderers() {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(SoftwareGraphics::isSoftwareRenderer(renderer), software);
    }

    // The tests' own Qt Quick draws with its software backend.
    void softwareBackendCounts() {
        QCOMPARE(qgetenv("QT_QUICK_BACKEND"), QByteArray("software"));
        QVERIFY(SoftwareGraphics::active());
    }
};

QTEST_MAIN(TestSoftwareGraphics)
#include "tst_software_graphics.moc"
