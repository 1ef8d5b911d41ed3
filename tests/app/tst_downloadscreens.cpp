// The downloads page as the user sees it, with the application's style sheet, fonts and
// tables on the X display: a queue with a row downloading, a failed row and waiting rows,
// in English and Farsi. With CORVANTA_SHOT_DIR set the pictures are also written there.
#include "downloads/QueueFixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "app/Startup.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "widgets/BButton.h"
#include "widgets/UiContext.h"
#include "widgets/WLoad.h"
#include "widgets/WSide.h"

class TestDownloadScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shots_data();
    void shots();
};

void TestDownloadScreens::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X display");
    QueueFixture fixture;
    corvantaInitResources();
    Startup::prepare(*qobject_cast<QApplication *>(qApp));
}

void TestDownloadScreens::shots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("Farsi") << QStringLiteral("Farsi");
}

void TestDownloadScreens::shots()
{
    QFETCH(QString, language);
    QueueFixture fixture;
    QVERIFY(fixture.dir.isValid());
    QVERIFY(Store::open(fixture.dir.filePath(QStringLiteral("store"))));
    QueueFixture::clear();
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translator);
    const bool english = language == QLatin1String("English");
    Settings::get().ltr = english;
    UiContext::get().ltr = english;

    // In the side bar, where the main window puts it.
    WSide side;
    side.setFixedSize(350, 420);
    auto *page = new SDownloads;
    side.setPage(WSide::Downloads, page);
    side.openDownloads();
    const QStringList names = english
        ? QStringList{QStringLiteral("Lesson 1: Sound and its shape"), QStringLiteral("Lesson 2: Reading a waveform"),
                      QStringLiteral("Lesson 3: A very long title about filters, gains and the speed of sound"),
                      QStringLiteral("Lesson 4: Review")}
        : QStringList{QStringLiteral("درس یکم: صدا و شکل آن"), QStringLiteral("درس دوم: خواندن شکل موج"),
                      QStringLiteral("درس سوم: عنوانی بسیار بلند درباره صافی‌ها، بهره و سرعت صدا در هوا"),
                      QStringLiteral("درس چهارم: مرور")};
    for (int i = 0; i < names.size(); ++i)
        page->Add(QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(char(10 + i)), 0, 1000, names.at(i));
    // The course has no row here, so nothing starts; the rows get their states by hand.
    page->Window(22, 24);
    const QVector<WDownload *> rows = page->rows();
    QCOMPARE(rows.size(), 4);
    rows[0]->Busy();
    rows[0]->SetPercent(0.42);
    rows[1]->SetPercent(0.17);
    rows[1]->Fail(1, 0);
    page->resetButton()->show();
    side.show();
    QVERIFY(QTest::qWaitForWindowExposed(&side));
    QTest::qWait(100);

    // What the picture must show: rows in queue order, inside the page, mirrored in Farsi.
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY(rows[i]->mapTo(page, QPoint()).y() > rows[i - 1]->mapTo(page, QPoint()).y());
    for (WDownload *row : rows) {
        const QRect box(row->mapTo(page, QPoint()), row->QWidget::size());
        QVERIFY(page->rect().contains(box));
        QVERIFY(row->nameLabel()->width() <= WDownload::nameWidth + 10);
        const int del = row->deleteButton()->mapTo(row, QPoint()).x();
        const int percent = row->percentLabel()->mapTo(row, QPoint()).x();
        QCOMPARE(del < percent, english);
    }
    QVERIFY(rows[0]->spinner()->isVisible());
    QVERIFY(rows[1]->errorIcon()->isVisible());
    QVERIFY(!rows[2]->spinner());
    QVERIFY(rows[2]->nameLabel()->text() != names.at(2));
    QVERIFY(page->offNotice()->isHidden());
    QVERIFY(page->emptyNotice()->isHidden());
    QVERIFY(page->resetButton()->isVisible());
    QVERIFY(page->pauseButton()->isVisible());
    // The header buttons stay inside the header, in order.
    const int reset = page->resetButton()->mapTo(page, QPoint()).x();
    const int pause = page->pauseButton()->mapTo(page, QPoint()).x();
    const int help = page->helpButton()->mapTo(page, QPoint()).x();
    QVERIFY(english ? (reset < pause && pause < help) : (reset > pause && pause > help));

    const QImage shot = side.grab().toImage();
    QCOMPARE(shot.size(), QSize(350, 420));
    const QString dir = qEnvironmentVariable("CORVANTA_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("downloads-%1.png").arg(language))));

    // And the empty, switched-off page.
    for (WDownload *row : rows)
        page->Remove(row);
    page->Window(-1, 0);
    QTest::qWait(50);
    QVERIFY(page->offNotice()->isVisible());
    QVERIFY(page->emptyNotice()->isVisible());
    QVERIFY(page->offNotice()->mapTo(page, QPoint()).y() < page->emptyNotice()->mapTo(page, QPoint()).y());
    QVERIFY(page->resetButton()->isHidden()); // the failed row went with the others
    // The text keeps 15 pixels from the notice's edges.
    QCOMPARE(page->offNotice()->contentsRect().left(), 15);
    QVERIFY(page->offNotice()->contentsRect().top() >= 15);
    if (!dir.isEmpty())
        QVERIFY(side.grab().save(QDir(dir).filePath(QStringLiteral("downloads-empty-%1.png").arg(language))));
    QCoreApplication::removeTranslator(&translator);
    Store::close();
}

QTEST_MAIN(TestDownloadScreens)
#include "tst_downloadscreens.moc"
