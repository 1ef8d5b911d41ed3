// Which OpenGL renderers count as software: those make the media area fall back to the
// raster surface, so a graphics processor must never be mistaken for one.
#include "engine/OpenGLProbe.h"

#include <QtTest>

class TestOpenGLProbe : public QObject
{
    Q_OBJECT
private slots:
    void rendererNames_data();
    void rendererNames();
    void answerForTests();
};

void TestOpenGLProbe::rendererNames_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("Mesa llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("Mesa softpipe") << "softpipe" << true;
    QTest::newRow("classic swrast") << "Software Rasterizer" << true;
    QTest::newRow("Windows without a driver") << "GDI Generic" << true;
    QTest::newRow("Windows basic display") << "Microsoft Basic Render Driver" << true;
    // Graphics processors, one of them compiled by LLVM too.
    QTest::newRow("AMD radeonsi") << "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"
                                  << false;
    QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2" << false;
    QTest::newRow("VMware") << "SVGA3D; build: RELEASE;  LLVM;" << false;
}

void TestOpenGLProbe::rendererNames()
{
    QFETCH(QString, renderer);
    QTEST(OpenGLProbe::isSoftwareRenderer(renderer), "software");
}

void TestOpenGLProbe::answerForTests()
{
    OpenGLProbe::setAnswerForTests(1);
    QVERIFY(OpenGLProbe::hardware());
    OpenGLProbe::setAnswerForTests(0);
    QVERIFY(!OpenGLProbe::hardware());
    OpenGLProbe::setAnswerForTests(-1);
    // Without a GUI application there is no OpenGL to ask: never a graphics processor.
    QVERIFY(!OpenGLProbe::hardware());
}

QTEST_GUILESS_MAIN(TestOpenGLProbe)
#include "tst_openglprobe.moc"
