// Course text on every surface that shows it: the course card, row and segment
// descriptions, text pages, exam questions, options and titles, the question and media
// pictures, and the titles of cards, rows, segments, the course page and the player bar.
// Pictures come only from the course's picture folder (the process's file calls are
// watched), and a link leaves the program only for the web or mail.
#include "common/FileWatch.h"
#include "common/PictureFixture.h"
#include "courses/FakeHost.h"

#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/SCourse.h"
#include "courses/WCourse.h"
#include "courses/WSegment.h"
#include "exams/LImage.h"
#include "exams/MExam.h"
#include "exams/MText.h"
#include "exams/WQuestion.h"
#include "player/MImage.h"
#include "player/WFoot.h"
#include "store/Settings.h"
#include "widgets/LRich.h"
#include "widgets/WSlider.h"

#include <QJsonDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// WCourse takes its course info as JSON bytes, not as an object.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The least a row or segment needs; callers insert further keys such as text or items. The id is
// the same each time, which is enough because a test window holds a single item.
QJsonObject item(const char *type, const QString &name, const QString &desc)
{
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("0000000000000000000000a1")},
                       {QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("desc"), desc},
                       {QStringLiteral("stat"), 1}};
}

// A point of the label over a link, found by asking the label.
QPoint linkPoint(const LRich &label)
{
    // Tries every second pixel, row by row, so the first hit is the topmost one and the leftmost
    // in its row. The point is in the label's own coordinates and depends on its layout, so the
    // label must already have its final size: call showAndWait first. Without a link the result is
    // (-1, -1), which callers catch by checking x.
    for (int y = 0; y < label.height(); y += 2) {
        for (int x = 0; x < label.width(); x += 2) {
            if (!label.anchorAt(QPoint(x, y)).isEmpty())
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

// Qt Test fills a table from each _data slot, then runs the slot of the same name once per row,
// with init and cleanup around each run. Most tests build a widget, show it and grab it or click
// it, then ask three witnesses: the pixels, the file calls, and the links handed to the opener.
class TestCourseText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void surfaces_data();
    void surfaces();
    void pictureNames_data();
    void pictureNames();
    void titles_data();
    void titles();
    void links_data();
    void links();
    void cardLinksTakeNoClicks();

private:
    // The widget that shows `markup` on `surface`, inside a window of its own; the rows
    // and documents it needs live as hidden children of that window.
    std::unique_ptr<QWidget> surface(const QString &name, const QString &markup);
    // Empty when all is well, otherwise the text for the failure message.
    QString nothingTouched() const;
    void showAndWait(QWidget *window, QSize size = QSize(640, 560));

    // Made once in initTestCase and shared by all rows, as the widgets read its course and picture
    // folders.
    PictureFixture fixture;
    FakeHost host;
    // Links that would have left the program, in the order they were clicked; emptied before each
    // row.
    QList<QUrl> opened;
};

void TestCourseText::initTestCase()
{
    // The fixture has to exist before its unopenable paths can be forbidden below. A failure here
    // keeps Qt Test from running the tests at all.
    QVERIFY2(fixture.create(), qPrintable(fixture.error()));
    // If the watch saw no file calls, every nothingTouched() check would pass without proving a
    // thing, so the watch itself is tested first.
    QVERIFY(FileWatch::works());
    FileWatch::forbid(fixture.unopenable());
    Settings::get().ltr = true;
    fillIconTable();
}

void TestCourseText::init()
{
    // Assigning a new host clears what earlier rows recorded but keeps its address, so an expected
    // count, such as one opened course, belongs to this row alone.
    host = FakeHost();
    opened.clear();
    // Stands in for the desktop's opener: it notes the link and reports success, so no browser or
    // mail program starts during the tests.
    setExternalOpener([this](const QUrl &url) {
        opened.append(url);
        return true;
    });
    FileWatch::start();
}

void TestCourseText::cleanup()
{
    // The opener set in init captures this, so it is dropped before it could outlive the object.
    // The tooltip goes too, since one left over could satisfy the isVisible() wait of a later row.
    setExternalOpener({});
    QToolTip::hideText();
}

QString TestCourseText::nothingTouched() const
{
    // Refused opens are reported ahead of what the fixture found, so a message names one cause at
    // a time. Callers evaluate this twice, for the check and for the message, so asking must not
    // change the answer.
    if (FileWatch::refused() > 0)
        return QStringLiteral("%1 forbidden opens").arg(FileWatch::refused());
    return fixture.trespass();
}

void TestCourseText::showAndWait(QWidget *window, QSize size)
{
    // Sized before it is shown, so that the first layout already has the width at which the text
    // wraps.
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// The caller owns the window and, through it, the widget and any row behind it. Those keep
// pointers to host, so the window must not outlive the test object. An unknown name gives null,
// which the tests turn into a failure.
std::unique_ptr<QWidget> TestCourseText::surface(const QString &name, const QString &markup)
{
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    QWidget *shown = nullptr;
    if (name == QLatin1String("course card")) {
        const QJsonObject info{{QStringLiteral("name"), QStringLiteral("Piano")}, {QStringLiteral("desc"), markup}};
        shown = new WCourse(&host, "l", "c", fixture.course(), json(info));
    } else if (name == QLatin1String("row description")) {
        auto *row = new WText(1, item("txt", QStringLiteral("Reading"), markup), nullptr, nullptr, fixture.course(),
                              &host);
        // The tests need the description on screen, so the row is made current here, as the
        // segment below is expanded.
        row->SetCurrent(true);
        shown = row;
    } else if (name == QLatin1String("segment description")) {
        auto *segment = new WSegment(item("seg", QStringLiteral("Part one"), markup), fixture.course());
        segment->setExpanded(true);
        shown = segment;
    } else if (name == QLatin1String("text page")) {
        // Pages name their pictures as /img/NAME.
        QJsonObject element = item("txt", QStringLiteral("Reading"), QString());
        // Works on a copy, as replace() changes the string it is called on. Only the exact quoted
        // name is rewritten, so src='ok.png' becomes src='/img/ok.png' and other sources stay as
        // given.
        element.insert(QStringLiteral("text"), QString(markup).replace(QStringLiteral("'ok.png'"),
                                                                       QStringLiteral("'/img/ok.png'")));
        auto *row = new WText(1, element, nullptr, nullptr, fixture.course(), &host);
        // The viewer shows this row, so the row has to live as long as the window does. It stays
        // hidden and out of the layout, so nothing it draws can add to the pixels counted.
        row->setParent(window.get());
        row->hide();
        auto *viewer = new MText;
        viewer->Show(row);
        shown = viewer;
    } else if (name == QLatin1String("question") || name == QLatin1String("option")) {
        // The markup goes into one place and plain words into the other, so a picture found in the
        // shot can only come from the surface under test.
        const bool inQuestion = name == QLatin1String("question");
        const QJsonObject question{{QStringLiteral("_id"), QStringLiteral("0000000000000000000000b1")},
                                   {QStringLiteral("desc"), inQuestion ? markup : QStringLiteral("Which one?")},
                                   {QStringLiteral("opts"), QJsonArray{inQuestion ? QStringLiteral("yes") : markup,
                                                                      QStringLiteral("no")}}};
        shown = new WQuestion(1, question, fixture.pictures());
    } else if (name == QLatin1String("exam title")) {
        QJsonObject element = item("exm", markup, QString());
        // One plain question with one option gives the overlay something to show, while the markup
        // sits in the title alone.
        element.insert(QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("desc"), QStringLiteral("q")},
                                                                      {QStringLiteral("opts"), QJsonArray{"a"}}}});
        auto *exam = new WExam(1, element, nullptr, nullptr, false, &host, fixture.course());
        exam->setParent(window.get());
        exam->hide();
        auto *overlay = new MExam;
        // The folder is set before the exam, so it is in place by the time Show fills the overlay.
        overlay->Folder(fixture.pictures());
        overlay->Show(exam);
        shown = overlay;
    }
    if (shown)
        column->addWidget(shown);
    return shown ? std::move(window) : nullptr;
}

void TestCourseText::surfaces_data()
{
    // These names must match the strings compared in surface() exactly; one that doesn't match
    // fails at QVERIFY(window).
    QTest::addColumn<QString>("name");
    for (const char *name : {"course card", "row description", "segment description", "text page", "question",
                             "option", "exam title"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestCourseText::surfaces()
{
    QFETCH(QString, name);
    // One picture of the course among every kind that must not show.
    const QString markup = QStringLiteral("<p>Words before <img src='ok.png'> ") + fixture.hostileImages()
                           + QStringLiteral(" and after.</p>");
    std::unique_ptr<QWidget> window = surface(name, markup);
    QVERIFY(window);
    showAndWait(window.get());
    // Grabbing paints the whole window, so a picture loaded as late as painting has also been
    // asked for before the file check below. The allowed picture must then cover at least 40 * 30
    // = 1200 pixels.
    const QImage shot = window->grab().toImage();
    QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
    QCOMPARE(PictureFixture::count(shot, PictureFixture::forbidden), 0);
    // The course's own picture still shows, whole.
    QVERIFY2(PictureFixture::count(shot, PictureFixture::allowed) >= 40 * 30,
             qPrintable(QString::number(PictureFixture::count(shot, PictureFixture::allowed))));
}

void TestCourseText::pictureNames_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    // Each surface gets two names that must show and then every hostile pattern, which must not.
    for (const char *surface : {"question picture", "media picture"}) {
        QTest::addRow("%s: ok.png", surface) << QString::fromLatin1(surface) << "ok.png" << true;
        QTest::addRow("%s: inlink.png", surface) << QString::fromLatin1(surface) << "inlink.png" << true;
        for (const QString &pattern : PictureFixture::hostile())
            QTest::addRow("%s: %s", surface, qPrintable(pattern)) << QString::fromLatin1(surface) << pattern << false;
    }
}

void TestCourseText::pictureNames()
{
    QFETCH(QString, surface);
    QFETCH(QString, name);
    QFETCH(bool, shown);
    const QString img = fixture.address(name);
    if (surface == QLatin1String("question picture")) {
        const QJsonObject question{{QStringLiteral("desc"), QStringLiteral("Which?")},
                                   {QStringLiteral("img"), img},
                                   {QStringLiteral("opts"), QJsonArray{"a"}}};
        // Never shown: the picture has to be decided by the time the constructor returns.
        WQuestion q(1, question, fixture.pictures());
        QVERIFY(q.image());
        // The image label exists either way; a refused name leaves it with width 0 and a null
        // pixmap, a good one with the picture's width of 40.
        QCOMPARE(q.image()->pictureWidth(), shown ? 40 : 0);
        QCOMPARE(q.image()->pixmap(Qt::ReturnByValue).isNull(), !shown);
    } else {
        MImage overlay;
        // The folder comes first because setImage gets just a name to look up.
        overlay.setFolder(fixture.pictures());
        overlay.setImage(img);
        QCOMPARE(overlay.image().isNull(), !shown);
        // A window nobody has shown counts as hidden, so for a good name this proves that setImage
        // showed the overlay itself.
        QCOMPARE(overlay.isHidden(), !shown);
        // Read only when a picture is expected, as a null image has no pixel to read.
        if (shown)
            QCOMPARE(overlay.image().pixel(1, 1), PictureFixture::allowed);
    }
    QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
}

void TestCourseText::titles_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QString>("name");
    // Titles are elided to a few dozen characters: one picture each.
    for (const char *surface : {"card title", "row title", "segment title", "course page title", "player title",
                                "chapter title", "seek bar chapter"}) {
        // The first name points at a picture that would load if the title were read as markup; the
        // others point outside the picture folder. Seven surfaces with four names make 28 rows.
        for (const char *name : {"<img src=ok.png> Piano", "<img src=/etc/hostname>", "<img src=/dev/zero>",
                                 "<img src=../secret.png>"})
            QTest::addRow("%s: %s", surface, name) << QString::fromLatin1(surface) << QString::fromLatin1(name);
    }
}

void TestCourseText::titles()
{
    QFETCH(QString, surface);
    QFETCH(QString, name);
    // A name is text, whatever it looks like.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    QLabel *title = nullptr;
    // Stays null except in the "seek bar chapter" rows, which check the player's title label as
    // well.
    WSlider *seekBar = nullptr;
    MediaItem media;
    media.name = name;
    media.durationMs = 100000;
    // A single chapter starting at 0 covers position 1, set below, so the same name serves as
    // player title and chapter title.
    media.chapters = {{name, 0}};
    if (surface == QLatin1String("card title")) {
        auto *card = new WCourse(&host, "l", "c", fixture.course(),
                                 json(QJsonObject{{QStringLiteral("name"), name}}));
        column->addWidget(card);
        title = card->nameLabel;
    } else if (surface == QLatin1String("row title")) {
        auto *row = new WText(1, item("txt", name, QString()), nullptr, nullptr, fixture.course(), &host);
        column->addWidget(row);
        title = row->titleLabel();
    } else if (surface == QLatin1String("segment title")) {
        auto *segment = new WSegment(item("seg", name, QString()), fixture.course());
        column->addWidget(segment);
        title = segment->head->nameLabel;
    } else if (surface == QLatin1String("course page title")) {
        auto *page = new SCourse(&host);
        page->Load(fixture.course(), QJsonObject{{QStringLiteral("name"), name}}, QJsonArray(), {});
        column->addWidget(page);
        title = page->title();
    } else {
        auto *foot = new WFoot;
        foot->setMedia(&media);
        foot->setPosition(1);
        column->addWidget(foot);
        title = surface == QLatin1String("chapter title") ? foot->chapterLabel() : foot->titleLabel();
        if (surface == QLatin1String("seek bar chapter"))
            seekBar = foot->seekBar();
    }
    QVERIFY(title);
    showAndWait(&window);
    const QImage shot = window.grab().toImage();
    QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
    // Unlike in surfaces(), even the course's own picture must not appear here: a title draws no
    // pictures.
    QCOMPARE(PictureFixture::count(shot, PictureFixture::allowed), 0);
    QCOMPARE(PictureFixture::count(shot, PictureFixture::forbidden), 0);
    // The tags must still be there as plain characters, and uncut, which is why the test names are
    // short.
    QVERIFY(title->text().contains(name));
    // Its tooltip, when it has one, neither.
    if (!title->toolTip().isEmpty()) {
        // Setting a tooltip draws nothing, so it is really shown here; any picture in it would be
        // fetched only then.
        QToolTip::showText(title->mapToGlobal(QPoint(2, 2)), title->toolTip(), title);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
    }
    // The seek bar names the chapter under the mouse in a tooltip of its own.
    if (seekBar) {
        // Near the left end of the bar, inside the chapter that starts at 0.
        const QPoint at(3, seekBar->height() / 2);
        // Sent straight to the bar, so the test needs neither a real mouse nor the hover delay.
        QHelpEvent hover(QEvent::ToolTip, at, seekBar->mapToGlobal(at));
        QApplication::sendEvent(seekBar, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(seekBar->chapterAt(at.x()) == name);
        QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
    }
}

void TestCourseText::links_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("leaves");
    // Four links may leave and nine may not. The upper-case one is there because URL schemes
    // ignore case, and the two without a scheme because they would otherwise resolve to local
    // files.
    const struct {
        const char *link;
        bool leaves;
    } links[] = {
        {"https://example.com/page?a=1", true},
        {"http://example.com/", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:teacher@example.com", true},
        {"file:///etc/passwd", false},
        {"file:notes.txt", false},
        {"/usr/bin/xterm", false},
        {"other.html", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"ftp://example.com/file", false},
        {"data:text/html,hello", false},
        {"x-scheme-handler:launch", false},
    };
    // The course card is missing here because its links take no clicks; cardLinksTakeNoClicks()
    // covers it.
    for (const char *surface : {"row description", "segment description"}) {
        for (const auto &l : links)
            QTest::addRow("%s: %s", surface, l.link) << QString::fromLatin1(surface) << QString::fromLatin1(l.link)
                                                    << l.leaves;
    }
}

void TestCourseText::links()
{
    QFETCH(QString, where);
    QFETCH(QString, link);
    QFETCH(bool, leaves);
    std::unique_ptr<QWidget> window = surface(
        where, QStringLiteral("<p><a href=\"%1\">follow this link here</a> to read on.</p>").arg(link));
    QVERIFY(window);
    showAndWait(window.get());
    auto *label = window->findChild<LRich *>(QStringLiteral("desc"));
    QVERIFY(label);
    QVERIFY(label->isVisible());
    // Finding a point also proves that the link survived into the label, so an empty opened list
    // means a refused click, not a missing link.
    const QPoint at = linkPoint(*label);
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, at);
    // Checked right after the click, with no waiting, so the opener has to be called while the
    // click is handled.
    QCOMPARE(opened.size(), leaves ? 1 : 0);
    if (leaves)
        QCOMPARE(opened.at(0), QUrl(link));
    // A click on a link is no click on the row.
    QVERIFY(host.opened.isEmpty());
}

void TestCourseText::cardLinksTakeNoClicks()
{
    // The card's description takes no clicks, links included: the click opens the course.
    std::unique_ptr<QWidget> window = surface(QStringLiteral("course card"),
                                              QStringLiteral("<p><a href='https://example.com/'>a link</a> "
                                                             "and a <a href='file:///etc/passwd'>file</a></p>"));
    QVERIFY(window);
    showAndWait(window.get());
    auto *card = window->findChild<WCourse *>();
    QVERIFY(card);
    // The first link in reading order is the https one, which links() shows would leave from a
    // row. That it stays here is down to the card, not to the kind of link.
    const QPoint at = linkPoint(*card->descLabel);
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(card->descLabel, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(opened.isEmpty());
    // Exactly one: the click on the label must reach the card, and must open the course just once.
    QCOMPARE(host.courses.size(), 1);
}

QTEST_MAIN(TestCourseText)
#include "tst_coursetext.moc"
