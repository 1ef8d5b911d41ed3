// The checked mark of the course page's media rows: shown for a complete file whose SHA-256
// is the document's, never for a partial, missing or different file or one the document
// gives no hash for; it follows a file completed or deleted while the page is open, keeps
// clear of the row's time and icon in both directions, and its tooltip is translated.
// With CORVANTA_SHOT_DIR set the page is also written there.
#include "courses/FakeHost.h"

#include "app/Startup.h"
#include "courses/CourseDoc.h"
#include "courses/CourseFiles.h"
#include "courses/IconTable.h"
#include "courses/SCourse.h"
#include "courses/WMedia.h"
#include "engine/MediaCheck.h"
#include "store/Settings.h"
#include "widgets/UiContext.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTranslator>
#include <QtTest>

#include <thread>

namespace {
// A file's bytes: `size` bytes that differ per `seed`.
QByteArray bytesOf(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 7) >> 3);
    return bytes;
}

QString shaHex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const char normalId[] = "0a0a0a0a0a0a0a0a0a0a0a0a";
const int fileSize = 300000;
} // namespace

class TestVerifiedMark : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shown_data();
    void shown();
    void followsTheFile();
    void layout_data();
    void layout();

private:
    // Builds the page from one media element with the given "sha" list (absent when empty).
    WMedia *load(const QJsonArray &sha, int lowSize = 0);
    QString path(bool low) const;
    // Waits until the rows' files have been looked at (hashed, or found not worth hashing).
    void settle();

    FakeHost host;
    SCourse *page = nullptr;
    QTemporaryDir folder;
    QTranslator translator;
};

void TestVerifiedMark::initTestCase()
{
    QVERIFY(folder.isValid());
    Startup::prepare(*qobject_cast<QApplication *>(qApp));
    fillIconTable();
}

void TestVerifiedMark::init()
{
    Settings::get().vlow = false;
    Settings::get().ltr = true;
    UiContext::get().ltr = true;
    host = FakeHost();
    page = new SCourse(&host);
    page->resize(350, 300);
    // Each case starts from files nothing is known of.
    for (bool low : {false, true}) {
        QFile::remove(path(low));
        MediaCheck::forget(path(low));
    }
}

void TestVerifiedMark::cleanup()
{
    delete page;
    page = nullptr;
    QCoreApplication::removeTranslator(&translator);
    Settings::get().vlow = false;
    Settings::get().ltr = true;
    UiContext::get().ltr = true;
}

QString TestVerifiedMark::path(bool low) const
{
    return Doc::mediaFilePath(folder.path(), QByteArray::fromHex(normalId), low);
}

WMedia *TestVerifiedMark::load(const QJsonArray &sha, int lowSize)
{
    QJsonObject element{{"_id", normalId}, {"type", "vid"}, {"stat", 1}, {"name", "Bridges"}, {"time", 192000},
                        {"size", QJsonArray{fileSize, lowSize}}, {"cdn", QJsonArray{1, 1}}};
    if (!sha.isEmpty())
        element.insert(QStringLiteral("sha"), sha);
    page->Load(folder.path(), Doc::parseInfo(R"({"name":"Course"})"), QJsonArray{element}, {});
    page->show();
    return page->rows().isEmpty() ? nullptr : qobject_cast<WMedia *>(page->rows().first());
}

void TestVerifiedMark::settle()
{
    // The hash runs on the pool and its outcome comes back queued.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
}

// What lies on the disk for the variant in use, against the document's hash of it.
void TestVerifiedMark::shown_data()
{
    QTest::addColumn<QString>("file");     // "whole", "partial", "missing", "different", "longer"
    QTest::addColumn<bool>("hashGiven");   // the document gives the variant's hash
    QTest::addColumn<bool>("low");         // the low-complexity variant is in use
    QTest::addColumn<bool>("shown");
    QTest::newRow("whole and matching") << "whole" << true << false << true;
    QTest::newRow("whole, low variant in use") << "whole" << true << true << true;
    QTest::newRow("partial") << "partial" << true << false << false;
    QTest::newRow("missing") << "missing" << true << false << false;
    QTest::newRow("same length, other bytes") << "different" << true << false << false;
    QTest::newRow("other bytes, low variant") << "different" << true << true << false;
    QTest::newRow("whole with bytes past the size") << "longer" << true << false << false;
    QTest::newRow("no hash in the document") << "whole" << false << false << false;
}

void TestVerifiedMark::shown()
{
    QFETCH(QString, file);
    QFETCH(bool, hashGiven);
    QFETCH(bool, low);
    QFETCH(bool, shown);
    Settings::get().vlow = low;
    const QByteArray normal = bytesOf(fileSize, 1), lowBytes = bytesOf(fileSize / 3, 2);
    const QByteArray published = low ? lowBytes : normal;
    QByteArray onDisk;
    if (file == QLatin1String("whole"))
        onDisk = published;
    else if (file == QLatin1String("partial"))
        onDisk = published.left(published.size() - 1);
    else if (file == QLatin1String("different"))
        onDisk = bytesOf(published.size(), 3);
    else if (file == QLatin1String("longer"))
        onDisk = published + QByteArray(10, 'x');
    if (file != QLatin1String("missing"))
        QVERIFY(write(path(low), onDisk));
    // The other variant is whole and matching: the mark must go by the variant in use.
    QVERIFY(write(path(!low), low ? normal : lowBytes));

    const QJsonArray sha = hashGiven ? QJsonArray{shaHex(normal), shaHex(lowBytes)} : QJsonArray{};
    WMedia *row = load(sha, lowBytes.size());
    QVERIFY(row);
    QCOMPARE(row->useLow(), low);
    settle();
    QCOMPARE(row->verifiedMark()->isVisibleTo(page), shown);
    // A file short of its size is never hashed: nothing is known of it afterwards.
    if (file == QLatin1String("partial"))
        QCOMPARE(MediaCheck::known(path(low)), MediaCheck::State::Unknown);
}

void TestVerifiedMark::followsTheFile()
{
    const QByteArray bytes = bytesOf(fileSize, 4);
    QVERIFY(write(path(false), bytes.left(1000)));
    WMedia *row = load(QJsonArray{shaHex(bytes)});
    QVERIFY(row);
    settle();
    QVERIFY(!row->verifiedMark()->isVisibleTo(page));

    // A fetcher completes the file and checks it on its own thread, as both fetchers do.
    QVERIFY(write(path(false), bytes));
    std::thread fetcher([&] { MediaCheck::check(path(false), QByteArray::fromHex(shaHex(bytes).toLatin1())); });
    fetcher.join();
    QTRY_VERIFY(row->verifiedMark()->isVisibleTo(page));

    // Deleting the item's files takes the mark away at once.
    QCOMPARE(CourseFiles::removeMedia(folder.path(), QByteArray::fromHex(normalId)), 1);
    QTRY_VERIFY(!row->verifiedMark()->isVisibleTo(page));
    QCOMPARE(MediaCheck::known(path(false)), MediaCheck::State::Unknown);

    // A file put back with other bytes is checked and stays unmarked.
    QVERIFY(write(path(false), bytesOf(fileSize, 5)));
    MediaCheck::check(path(false), QByteArray::fromHex(shaHex(bytes).toLatin1()));
    QTest::qWait(50);
    QVERIFY(!row->verifiedMark()->isVisibleTo(page));
}

void TestVerifiedMark::layout_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("Farsi") << QStringLiteral("Farsi");
}

void TestVerifiedMark::layout()
{
    QFETCH(QString, language);
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translator);
    Settings::get().ltr = Startup::directionIsLtr();
    UiContext::get().ltr = Settings::get().ltr;
    const bool ltr = language == QLatin1String("English");
    QCOMPARE(Settings::get().ltr, ltr);

    const QByteArray bytes = bytesOf(fileSize, 6);
    QVERIFY(write(path(false), bytes));
    WMedia *row = load(QJsonArray{shaHex(bytes)});
    QVERIFY(row);
    page->setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    page->resize(350, 200);
    QTRY_VERIFY(row->verifiedMark()->isVisibleTo(page));

    // The tooltip comes from the table of the interface's language.
    const QString tip = row->verifiedMark()->toolTip();
    QCOMPARE(tip, QCoreApplication::translate("WMedia", "Checked: the same as the publisher's copy."));
    if (!ltr)
        QVERIFY(tip != QLatin1String("Checked: the same as the publisher's copy."));

    // Between the time and the icon, a few pixels clear of the time's text and of the icon,
    // on the reading side of the row.
    QCoreApplication::processEvents();
    QLabel *markLabel = row->verifiedMark();
    const QRect mark = markLabel->geometry().marginsRemoved(QMargins(4, 0, 4, 0)); // the disc itself
    const QRect time = row->timeLabel()->geometry().marginsRemoved(row->timeLabel()->contentsMargins());
    const QRect icon = row->iconLabel()->geometry();
    const QString where = QStringLiteral("time %1..%2 mark %3..%4 icon %5..%6")
                              .arg(time.left()).arg(time.right()).arg(mark.left()).arg(mark.right())
                              .arg(icon.left()).arg(icon.right());
    if (ltr)
        QVERIFY2(time.right() + 3 < mark.left() && mark.right() + 3 < icon.left(), qPrintable(where));
    else
        QVERIFY2(icon.right() + 3 < mark.left() && mark.right() + 3 < time.left(), qPrintable(where));
    // The disc sits inside the row's line, and its check inside the disc.
    QVERIFY(markLabel->parentWidget()->rect().contains(markLabel->geometry()));
    QVERIFY(markLabel->fontMetrics().horizontalAdvance(markLabel->text()) <= mark.width());
    QVERIFY(markLabel->fontMetrics().height() <= mark.height() + 2);

    const QString dir = qEnvironmentVariable("CORVANTA_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(page->grab().save(QDir(dir).filePath(QStringLiteral("verified-%1.png").arg(language))));
}

QTEST_MAIN(TestVerifiedMark)
#include "tst_verifiedmark.moc"
