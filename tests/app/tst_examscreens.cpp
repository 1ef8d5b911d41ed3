// An exam in progress and a text page as the user sees them: the application's style
// sheet, fonts and Farsi tables on the X display. With CORVANTA_SHOT_DIR set the
// pictures are also written there.
#include "exams/ExamFixture.h"
#include "common/InterfaceLanguage.h"

#include "app/Startup.h"
#include "courses/CourseDoc.h"
#include "exams/BLoad.h"
#include "exams/LImage.h"
#include "exams/MExam.h"
#include "exams/MText.h"
#include "exams/Overlays.h"
#include "exams/WQuestion.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "store/Settings.h"
#include "widgets/UiContext.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QScopeGuard>
#include <QScreen>
#include <QTextLayout>
#include <QTranslator>
#include <QtTest>

namespace {
// Clipping to the image first keeps pixel() inside valid coordinates. An area wholly outside
// leaves an empty rectangle whose bottom is above its top, so the loops do not run and the result
// is 0. The area is in the image's own pixels, and each match adds 1 because the bool converts to
// an int.
int count(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

// Compares channel by channel, limits included, and ignores alpha. With the default tolerance the
// orange 250, 157, 37 accepts red from 210, green 117 to 197 and blue up to 77, which leaves room
// for blending and scaling while white and black still fail.
bool near(QRgb c, QColor want, int tolerance = 40)
{
    return qAbs(qRed(c) - want.red()) <= tolerance && qAbs(qGreen(c) - want.green()) <= tolerance
           && qAbs(qBlue(c) - want.blue()) <= tolerance;
}

// A picture with something to recognise: a coloured field with a dark frame.
void picture(const QString &path, QSize size, QColor fill)
{
    // RGB32 has no transparency, so the saved file holds exactly the fill colour that the tests
    // later look for.
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 4));
    // The outline is pulled inwards because a 4-pixel pen is centred on it; drawn on the image's
    // very edge, half of the frame would be cut off.
    p.drawRect(image.rect().adjusted(2, 2, -3, -3));
    p.drawLine(0, 0, size.width(), size.height());
    // The painter has to let go of the image before it is saved.
    p.end();
    // A failed QVERIFY here returns from this helper only: the test is marked as failed, but the
    // caller carries on.
    QVERIFY(image.save(path));
}
} // namespace

// The slots run in the order declared, after initTestCase, and share its picture folder and Farsi
// translator. A test that changes the language or direction must put it back, because the later
// ones build their widgets under the same application-wide state.
class TestExamScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void examInProgress_data();
    void examInProgress();
    void examResult();
    void textPage();
    void inTheMediaArea();

private:
    void save(const QImage &image, const QString &name);
    QTemporaryDir m_dir;
    // A member because installTranslator takes no ownership: the table has to live as long as it
    // is installed.
    QTranslator m_translator;
};

void TestExamScreens::initTestCase()
{
    // A skip in initTestCase skips the whole class, so on another platform no test runs without
    // its pictures and style.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X display");
    Startup::prepare(*qobject_cast<QApplication *>(qApp));
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Farsi")));
    QCoreApplication::installTranslator(&m_translator);
    // Both objects hold a direction flag of their own, so both are set to right-to-left.
    Settings::get().ltr = false;
    UiContext::get().ltr = false;
    QVERIFY(m_dir.isValid());
    // Made before the pictures are written, since QImage::save creates no folders.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("data")));
    // The two pictures differ in colour so that a pixel count tells them apart, and in width: 480
    // pixels fit the 700-pixel text viewer, 1400 do not and must be scaled down.
    picture(QDir(Doc::pictureFolder(m_dir.path())).filePath(QStringLiteral("chart.png")), QSize(480, 200),
            QColor(0x36, 0x9e, 0xcc));
    picture(QDir(Doc::pictureFolder(m_dir.path())).filePath(QStringLiteral("wave.png")), QSize(1400, 300),
            QColor(0xfa, 0x9d, 0x25));
}

// Without the variable nothing is written. With it the folder must already exist, or the failed
// save fails the test.
void TestExamScreens::save(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("CORVANTA_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Builds the exam element, with the time in minutes. Both languages give the same ids, the same
// number of options (four, then three) and a picture on the first question only, so a test can use
// the same indexes for either. The second question carries bold markup in its text.
static QJsonObject shotExam(int time, bool english = false)
{
    QJsonArray items;
    if (english) {
        items.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("000000000000000000000001")},
                                 {QStringLiteral("desc"), QStringLiteral("Which sampling rate is right for a 44 kHz sound?")},
                                 {QStringLiteral("img"), QStringLiteral("chart.png")},
                                 {QStringLiteral("opts"), QJsonArray{QStringLiteral("Twice the highest frequency"),
                                                                     QStringLiteral("The highest frequency"),
                                                                     QStringLiteral("Half the highest frequency"),
                                                                     QStringLiteral("Any rate at all")}}});
        items.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("000000000000000000000002")},
                                 {QStringLiteral("desc"), QStringLiteral("What does the <b>fast</b> Fourier transform do?")},
                                 {QStringLiteral("opts"), QJsonArray{QStringLiteral("It gives the frequencies"),
                                                                     QStringLiteral("It makes the sound louder"),
                                                                     QStringLiteral("It compresses the file")}}});
    }
    if (!english) {
    items.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("000000000000000000000001")},
                             {QStringLiteral("desc"), QStringLiteral("کدام نمونه‌برداری برای صدای ۴۴ کیلوهرتز درست است؟")},
                             {QStringLiteral("img"), QStringLiteral("chart.png")},
                             {QStringLiteral("opts"), QJsonArray{QStringLiteral("دو برابر بالاترین بسامد"),
                                                                 QStringLiteral("برابر بالاترین بسامد"),
                                                                 QStringLiteral("نصف بالاترین بسامد"),
                                                                 QStringLiteral("هر مقداری")}}});
    items.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("000000000000000000000002")},
                             {QStringLiteral("desc"), QStringLiteral("تبدیل فوریه <b>سریع</b> چه می‌کند؟")},
                             {QStringLiteral("opts"), QJsonArray{QStringLiteral("طیف بسامد را می‌دهد"),
                                                                 QStringLiteral("صدا را بلندتر می‌کند"),
                                                                 QStringLiteral("فایل را فشرده می‌کند")}}});
    }
    const QJsonObject exam{{QStringLiteral("mark"), 60}, {QStringLiteral("time"), time}, {QStringLiteral("wait"), 90},
                           {QStringLiteral("preq"), 1},  {QStringLiteral("online"), 0}};
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("0a0b0c0d0e0f101112131415")},
                       {QStringLiteral("type"), QStringLiteral("exm")},
                       {QStringLiteral("name"), english ? QStringLiteral("Chapter One: Final Exam")
                                                        : QStringLiteral("آزمون پایانی فصل اول")},
                       {QStringLiteral("stat"), 1},
                       {QStringLiteral("exam"), exam},
                       {QStringLiteral("items"), items}};
}

// The language name picks the interface table, the wording of the exam and the suffix of the saved
// pictures. The rule text must agree with the 20 passed to shotExam in the test itself.
void TestExamScreens::examInProgress_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("rule");
    QTest::newRow("Farsi") << "Farsi" << QStringLiteral("شروع آزمون") << QStringLiteral("مدت آزمون: 20 دقیقه");
    QTest::newRow("English") << "English" << QStringLiteral("Start exam") << QStringLiteral("Time limit: 20 minutes");
}

void TestExamScreens::examInProgress()
{
    QFETCH(QString, language);
    QFETCH(QString, start);
    QFETCH(QString, rule);
    const bool english = language == QLatin1String("English");
    // The test's Farsi table gives way to the row's own for this test.
    QCoreApplication::removeTranslator(&m_translator);
    auto table = std::make_unique<InterfaceLanguage>(language);
    QVERIFY(table->loaded);
    // Runs on each exit from here on, a failed check included. The widgets below are declared
    // later and so destroyed earlier, while the row's table is still in place; the table then goes
    // before the Farsi one returns.
    const auto restore = qScopeGuard([this, &table] {
        table.reset();
        QCoreApplication::installTranslator(&m_translator);
        UiContext::get().ltr = false;
    });
    WExam row(3, shotExam(20, english), nullptr, nullptr, false, nullptr);
    MExam overlay;
    // The bands the media area leaves for its title bar and side-bar toggle.
    overlay.setFloatingBars(WHead::barHeight, WMain::toggleRoom);
    overlay.Folder(Doc::pictureFolder(m_dir.path()));
    overlay.resize(900, 600);
    overlay.Show(&row);
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QCOMPARE(overlay.startButton()->caption()->text(), start);
    QVERIFY(overlay.rulesLabel()->text().contains(rule));
    QTest::qWait(50);
    save(overlay.grab().toImage(), QStringLiteral("exam-intro-") + language);

    // Emitting the signal stands in for a mouse click; directly connected handlers have finished
    // before the next line runs.
    emit overlay.startButton()->Clicked();
    // QButtonGroup::button looks up by id, not by position in the list.
    overlay.questions().at(0)->group()->button(2)->click();
    // The ticks are made by hand, so the test need not wait over a minute. Twenty minutes are 1200
    // seconds and 00:18:46 is 1126, so 75 calls take 74 seconds off the reading. The comparison
    // comes before the next wait, where a running timer could add a tick.
    for (int i = 0; i < 75; ++i)
        overlay.clockTick();
    QCOMPARE(overlay.clockLabel()->text(), QStringLiteral("00:18:46"));
    QTest::qWait(100);
    const QImage shot = overlay.grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("exam-progress-") + language);

    // Each option's button stands before its text, in the interface's direction.
    for (WQuestion *question : overlay.questions()) {
        for (QAbstractButton *radio : question->group()->buttons()) {
            // The search starts at the button's own parent, so the label found belongs to the same
            // option.
            const QLabel *text = radio->parentWidget()->findChild<QLabel *>();
            QVERIFY(text);
            // Both positions are mapped to the overlay, as x values relative to different parents
            // could not be compared.
            const int radioX = radio->mapTo(&overlay, QPoint(0, 0)).x();
            const int textX = text->mapTo(&overlay, QPoint(0, 0)).x();
            QVERIFY2(english ? radioX < textX : radioX > textX, qPrintable(text->text()));
        }
    }

    // White page; the clock floats in the bottom-left corner, grey over white.
    QCOMPARE(overlay.clockLabel()->geometry().topLeft(), QPoint(18, 600 - 47));
    const QRect clock = overlay.clockLabel()->geometry();
    // Over half of the label must be grey, which leaves room for lighter pixels; the next check
    // asks for some of those.
    QVERIFY(count(shot, clock, [](QRgb c) { return near(c, QColor(153, 153, 153), 12); }) > clock.width() * clock.height() / 2);
    QVERIFY(count(shot, clock, [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240; }) > 20);
    // The question picture shows with its colour, inside the viewport.
    LImage *image = overlay.questions().at(0)->image();
    QVERIFY(image);
    // Mapped to the overlay because the screenshot was taken from it; the picture's own
    // coordinates start at its corner.
    const QRect pictureArea(image->mapTo(&overlay, QPoint(0, 0)), image->size());
    QVERIFY(pictureArea.width() > 100);
    // Half is enough, as the black frame and the diagonal line take their share of the area.
    QVERIFY(count(shot, pictureArea, [](QRgb c) { return near(c, QColor(0x36, 0x9e, 0xcc)); })
            > pictureArea.width() * pictureArea.height() / 2);
    // The head's grey box at the top, below the room left for the title bar's buttons.
    const QWidget *head = overlay.content()->findChild<QWidget *>(QStringLiteral("head"));
    QVERIFY(head);
    QVERIFY(head->mapTo(&overlay, QPoint(0, 0)).y() >= 48);
    // The point is given in the head's coordinates, near its top-left corner, and mapped before
    // the pixel is read.
    QVERIFY(near(shot.pixel(head->mapTo(&overlay, QPoint(20, 5))), QColor(0xEE, 0xEE, 0xEE), 3));
    QVERIFY(near(shot.pixel(8, 300), QColor(255, 255, 255), 3));
}

// Answers both questions with button id 0, ends the exam and expects a pass. The items name no
// right answer, so the test rests on id 0 scoring enough for the mark of 60.
void TestExamScreens::examResult()
{
    WExam row(3, shotExam(0), nullptr, nullptr, false, nullptr);
    MExam overlay;
    overlay.Folder(Doc::pictureFolder(m_dir.path()));
    overlay.resize(900, 600);
    overlay.Show(&row);
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    emit overlay.startButton()->Clicked();
    overlay.questions().at(0)->group()->button(0)->click();
    overlay.questions().at(1)->group()->button(0)->click();
    emit overlay.endButton()->Clicked();
    QVERIFY(row.passed);
    // The correct options are green in the review.
    auto *answer = overlay.questions().at(1)->findChild<QLabel *>(QStringLiteral("answer"));
    QVERIFY(answer);
    QTest::qWait(50); // the review's layout first
    // Scrolling needs final positions, hence the wait before it; the wait after it lets the page
    // repaint before the grab.
    overlay.ensureWidgetVisible(answer);
    QTest::qWait(100);
    const QImage shot = overlay.grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("exam-passed"));
    // Taken after the scrolling, which moves the label within the overlay.
    const QRect area(answer->mapTo(&overlay, QPoint(0, 0)), answer->size());
    // A low count, because letters cover only a small part of their label.
    QVERIFY(count(shot, area, [](QRgb c) { return near(c, QColor(0x00, 0x99, 0x88), 30); }) > 10);
}

void TestExamScreens::textPage()
{
    // The page mixes the cases that strain the layout: a wide picture between paragraphs, a long
    // preformatted line, a small picture after a line break inside a paragraph, and a link.
    const QJsonObject element{
        {QStringLiteral("_id"), QStringLiteral("00000000000000000000aa01")},
        {QStringLiteral("type"), QStringLiteral("txt")},
        {QStringLiteral("name"), QStringLiteral("Reading A Waveform")},
        {QStringLiteral("stat"), 1},
        {QStringLiteral("text"),
         QStringLiteral("<p>A sound is a pressure wave. The picture below shows one second of a recorded voice; "
                        "every peak is a moment of higher pressure.</p><br><img src='/img/wave.png'>"
                        "<p>Sampling measures the wave at fixed steps:</p><pre>44100 samples every second, "
                        "each a 16-bit number, for each of the two channels of a stereo recording</pre>"
                        "<p>Its frequencies, strongest first:<br/>\n<img src='/img/chart.png'></p>"
                        "<p>More in <a href='https://example.com/sound'>the sound primer</a>.</p>")}};
    // Takes the folder itself, unlike the exam overlay, which is handed the picture folder.
    WText row(4, element, nullptr, nullptr, m_dir.path(), nullptr);
    MText viewer;
    viewer.setStyleSheet(QString()); // the application's style sheet applies
    viewer.resize(700, 600);
    viewer.Show(&row);
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(viewer.pictures().size(), 2);
    QTest::qWait(100);
    const QImage shot = viewer.grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("text-page"));

    // The wide picture is fitted to the viewer: 700 - 42 pixels, its frame and colour drawn.
    QTextDocument *doc = viewer.document();
    const QTextBlock block = doc->findBlock(viewer.pictures().at(0).position);
    const QRectF rect = doc->documentLayout()->blockBoundingRect(block);
    // Keeps the proportions of the 1400 by 300 picture: 658 * 300 / 1400 is 141.
    const int height = 658 * 300 / 1400;
    QVERIFY2(rect.height() >= height, qPrintable(QString::number(rect.height())));
    const QPoint origin = viewer.viewport()->mapTo(&viewer, QPoint(0, 0));
    // A block's layout counts characters from the block's start, so the document position is made
    // relative first.
    const QTextLine line = block.layout()->lineForTextPosition(viewer.pictures().at(0).position - block.position());
    QVERIFY(line.isValid());
    // Goes from line to block to document to viewer coordinates. This matches the screenshot only
    // while the page is not scrolled.
    const QRect area = line.naturalTextRect().translated(rect.topLeft()).toRect().translated(origin);
    QVERIFY2(qAbs(area.height() - height) <= 2, qPrintable(QString::number(area.height())));
    // Nothing wider than the viewer: no hidden sideways scrolling cuts the page's edge off.
    QVERIFY2(doc->size().width() <= viewer.viewport()->width() + 2, qPrintable(QString::number(doc->size().width())));
    QCOMPARE(viewer.horizontalScrollBar()->value(), 0);
    const int middle = area.center().y();
    int first = -1, last = -1;
    // Only the outermost orange pixels are kept, so the diagonal line crossing this row does not
    // matter. With no orange at all both stay -1, the width comes out as 1, and the check against
    // 650 fails.
    for (int x = 0; x < shot.width(); ++x)
        if (near(shot.pixel(x, middle), QColor(0xfa, 0x9d, 0x25))) {
            if (first < 0)
                first = x;
            last = x;
        }
    // The orange field inside the picture's 4-pixel frame.
    QVERIFY2(qAbs((last - first + 1) - (658 - 8)) <= 4, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
    // The 42 pixels left beside the picture are about 21 on each side.
    QVERIFY2(first >= 20, qPrintable(QString::number(first)));
    const int orange = count(shot, area, [](QRgb c) { return near(c, QColor(0xfa, 0x9d, 0x25)); });
    // Four fifths of 650 by 141, or 73320 pixels, allowing for the frame and the diagonal.
    QVERIFY2(orange > 650 * height * 8 / 10, qPrintable(QString::number(orange)));
    // Everything else is the white page.
    QVERIFY(near(shot.pixel(5, 5), QColor(255, 255, 255), 3));
}

void TestExamScreens::inTheMediaArea()
{
    // As the main window shows them: in the media area, over the surface, with its side button.
    Settings::get().vgpu = false;
    WMain main;
    main.resize(960, 540);
    main.build();
    // The overlays are installed once the window is built and before it is shown.
    const Overlays overlays = installOverlays(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.prepare(QString(), Doc::pictureFolder(m_dir.path()));
    WExam row(3, shotExam(20), nullptr, nullptr, false, nullptr);
    // Win opens an item: the loading ring first (which ends the idle splash), then the item.
    main.onLoading(0);
    main.showExam(&row);
    emit overlays.exam->startButton()->Clicked();
    overlays.exam->questions().at(1)->group()->button(0)->click();
    QTest::qWait(100);
    const QImage exam = main.grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(exam, QStringLiteral("media-exam"));
    QCOMPARE(overlays.exam->geometry(), QRect(0, 0, 960, 540));
    QVERIFY(overlays.exam->clockLabel()->isVisible());
    // The same distance from the corner as in the overlay shown alone: 540 - 47 puts the top at
    // 493.
    QCOMPARE(overlays.exam->clockLabel()->geometry().topLeft(), QPoint(18, 540 - 47));
    // White page under the grey head.
    const QWidget *head = overlays.exam->content()->findChild<QWidget *>(QStringLiteral("head"));
    QVERIFY(head);
    // Three pixels below the head's bottom edge, mapped to the main window because that is what
    // was grabbed.
    QVERIFY(near(exam.pixel(head->mapTo(&main, QPoint(80, head->height() + 3))), QColor(255, 255, 255), 3));

    const QJsonObject page{{QStringLiteral("_id"), QStringLiteral("00000000000000000000aa02")},
                           {QStringLiteral("type"), QStringLiteral("txt")},
                           {QStringLiteral("name"), QStringLiteral("خواندن شکل موج")},
                           {QStringLiteral("stat"), 1},
                           {QStringLiteral("text"),
                            QStringLiteral("<p>صدا موجی از فشار است. تصویر زیر یک ثانیه از صدای ضبط‌شده را نشان می‌دهد."
                                           "</p><img src='/img/wave.png'><p>طیف صدا:</p><p><img src='/img/chart.png'></p>")}};
    WText text(4, page, nullptr, nullptr, m_dir.path(), nullptr);
    main.onLoading(0);
    main.showText(&text);
    QTest::qWait(100);
    const QImage shot = main.grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("media-text"));
    // Showing the text page must have hidden the exam, as both fill the same area.
    QVERIFY(!overlays.exam->isVisible());
    QCOMPARE(overlays.text->geometry(), QRect(0, 0, 960, 540));
    QCOMPARE(overlays.text->pictures().size(), 2);
    // The fitted picture is 960 - 42 = 918 wide and about 196 high; asking for 150 rows leaves
    // room for its frame and diagonal.
    QVERIFY(count(shot, QRect(0, 0, 960, 540), [](QRgb c) { return near(c, QColor(0xfa, 0x9d, 0x25)); }) > 918 * 150);
}

// The moc include below is needed because the Q_OBJECT class is declared in a source file rather
// than a header.
QTEST_MAIN(TestExamScreens)
#include "tst_examscreens.moc"
