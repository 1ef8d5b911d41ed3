// The exam and text overlays in the media area, connected as the main window connects
// them: their place in the stack, their size, the picture folder and the items shown.
#include "ExamFixture.h"

#include "courses/CourseDoc.h"
#include "exams/BLoad.h"
#include "exams/MExam.h"
#include "exams/MText.h"
#include "exams/Overlays.h"
#include "exams/WQuestion.h"
#include "exams/LImage.h"
#include "player/WMain.h"
#include "resources/Resources.h"
#include "store/Settings.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestOverlays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void placeAndSize();
    void itemsReachTheOverlays();
};

void TestOverlays::initTestCase()
{
    corvantaInitResources();
    Settings::get().vgpu = false;
    Settings::get().vquality = 1;
}

void TestOverlays::placeAndSize()
{
    WMain main;
    main.resize(960, 540);
    main.build();
    const Overlays overlays = installOverlays(&main);
    QVERIFY(overlays.exam && overlays.text);
    QCOMPARE(main.overlay(WMain::Exam), overlays.exam);
    QCOMPARE(main.overlay(WMain::Text), overlays.text);
    QCOMPARE(overlays.exam->parentWidget(), &main);
    QCOMPARE(overlays.text->parentWidget(), &main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(!overlays.exam->isVisible());
    QVERIFY(!overlays.text->isVisible());
    // The text overlay lies above the exam overlay.
    const QObjectList children = main.children();
    QVERIFY(children.indexOf(overlays.exam) < children.indexOf(overlays.text));

    main.resize(800, 450);
    QTRY_COMPARE(overlays.exam->geometry(), QRect(0, 0, 800, 450));
    QCOMPARE(overlays.text->geometry(), QRect(0, 0, 800, 450));
}

void TestOverlays::itemsReachTheOverlays()
{
    QTemporaryDir course;
    QVERIFY(course.isValid());
    const QString pictures = Doc::pictureFolder(course.path());
    QVERIFY(QDir().mkpath(pictures));
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QVERIFY(image.save(QDir(pictures).filePath(QStringLiteral("q.png"))));

    WMain main;
    main.resize(960, 540);
    main.build();
    const Overlays overlays = installOverlays(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A course opens: the media area passes its picture folder on.
    main.prepare(QString(), pictures);
    QCOMPARE(overlays.exam->folder(), pictures);

    QJsonObject element = examElement(ExamShape{2, 50, 10, 0, 0, 0, {}});
    QJsonArray items = element.value(QStringLiteral("items")).toArray();
    QJsonObject first = items.at(0).toObject();
    first.insert(QStringLiteral("img"), QStringLiteral("q.png"));
    items.replace(0, first);
    element.insert(QStringLiteral("items"), items);
    WExam exam(1, element, nullptr, nullptr, false, nullptr);
    main.showExam(&exam);
    QVERIFY(overlays.exam->isVisible());
    QVERIFY(!overlays.text->isVisible());
    QCOMPARE(overlays.exam->current(), &exam);
    QCOMPARE(overlays.exam->questions().at(0)->image()->pictureWidth(), 120);
    QVERIFY(overlays.exam->startButton()->isVisible());
    // The clock floats in the corner of the overlay's size, given while it was hidden.
    QCOMPARE(overlays.exam->clockLabel()->pos(), QPoint(18, 540 - 47));
    main.resize(700, 400);
    QTRY_COMPARE(overlays.exam->clockLabel()->pos(), QPoint(18, 400 - 47));

    const QJsonObject page{{QStringLiteral("_id"), QStringLiteral("00000000000000000000aa01")},
                           {QStringLiteral("type"), QStringLiteral("txt")},
                           {QStringLiteral("name"), QStringLiteral("Page")},
                           {QStringLiteral("stat"), 1},
                           {QStringLiteral("text"), QStringLiteral("<p>x</p><img src='/img/q.png'>")}};
    WText text(2, page, nullptr, nullptr, course.path(), nullptr);
    main.showText(&text);
    QVERIFY(overlays.text->isVisible());
    QVERIFY(!overlays.exam->isVisible());
    QCOMPARE(overlays.text->pictures().size(), 1);
    QCOMPARE(overlays.text->pictures().at(0).format.intProperty(MText::naturalWidthProperty), 120);

    // Back to the exam: the same content, nothing rebuilt.
    QWidget *content = overlays.exam->content();
    main.showExam(&exam);
    QVERIFY(overlays.exam->isVisible());
    QCOMPARE(overlays.exam->content(), content);
    main.hideAll();
    QVERIFY(!overlays.exam->isVisible());
    QVERIFY(!overlays.text->isVisible());
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
