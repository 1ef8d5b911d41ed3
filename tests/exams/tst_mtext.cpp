// The text viewer: picture addresses of a page in the course's picture folder, pictures
// fitted to the viewer, the dropped line breaks, block formats and links.
#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/WContent.h"
#include "exams/MText.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QtTest>

// Qt lays pictures out at whole format pixels times the screen's scale, so a width can come
// out half a pixel either way.
#define COMPARE_PX(actual, expected)                                                                               \
    do {                                                                                                           \
        const int a_ = (actual), e_ = (expected);                                                                  \
        QVERIFY2(qAbs(a_ - e_) <= 1, qPrintable(QStringLiteral("%1 shown, %2 expected").arg(a_).arg(e_)));        \
    } while (false)

// Feeds small HTML pages through real WText rows into an MText and checks the document that comes
// out of it. The fixture writes two pictures of known size into a temporary course folder, page()
// wraps a text in a row that points there, and Show() hands the row to the viewer. The tests then
// compare the viewer's own picture list with what the document and its layout report, so a
// mismatch between the two shows up. Links are followed through an opener that records addresses
// in m_opened, which is emptied before every test function and data row.
class TestMText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void construction();
    void dropBreaks_data();
    void dropBreaks();
    void pageWithPictures();
    void fit_data();
    void fit();
    void missingPicture();
    void neighbouringPictures();
    void pictureLines_data();
    void pictureLines();
    void blockFormats();
    void preWraps();
    void links_data();
    void links();
    void clickedLink();
    void otherItemsIgnored();

private:
    std::unique_ptr<WText> page(const QString &text, const QString &name = QStringLiteral("Reading The Waveform"));
    static int shownWidth(MText &viewer, int position);
    QString pictureFolder() const { return Doc::pictureFolder(m_dir.path()); }

    // Stands in for the course folder and is shared by all tests, so a test that adds a picture
    // here has to remove it again. The folder is deleted with the test object.
    QTemporaryDir m_dir;
    // Filled by the opener set in initTestCase() and cleared by init(), so its size is the number
    // of links opened in the current test or data row.
    QList<QUrl> m_opened;
};

void TestMText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QImage::save() creates no folders, so this one is made before the pictures are written.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("data")));
    // The two widths differ so that one viewer can shrink the first picture and leave the second
    // alone: a viewer of 300 leaves 258 pixels, less than 600 but more than 100.
    QImage wide(600, 80, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    QVERIFY(wide.save(QDir(pictureFolder()).filePath(QStringLiteral("wide.png"))));
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::darkBlue);
    QVERIFY(small.save(QDir(pictureFolder()).filePath(QStringLiteral("small.png"))));
    // Takes the place of handing addresses to the system, so no browser or mail program starts
    // during the run. The lambda captures this, which stays valid because QTEST_MAIN keeps the
    // test object for the whole run.
    setExternalOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

// QtTest calls this before each test function and again before each data row, which lets links()
// expect exactly 0 or 1 recorded addresses.
void TestMText::init()
{
    m_opened.clear();
}

// Builds the row from the same kind of JSON element a text item has and gives it m_dir as its
// course folder, so that "/img/..." addresses in the text resolve to the pictures saved in
// initTestCase(). The caller owns the row, while Show() gets a plain pointer.
std::unique_ptr<WText> TestMText::page(const QString &text, const QString &name)
{
    const QJsonObject element{{QStringLiteral("_id"), QStringLiteral("00000000000000000000aa01")},
                              {QStringLiteral("type"), QStringLiteral("txt")},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("stat"), 1},
                              {QStringLiteral("text"), text}};
    return std::make_unique<WText>(1, element, nullptr, nullptr, m_dir.path(), nullptr);
}

// Gives the width rounded to whole pixels, -1 when the character at the position has no image
// format, and -2 when the layout has no handler for images.
int TestMText::shownWidth(MText &viewer, int position)
{
    // The width the document lays the picture out with (what the user sees), read from the
    // document itself, not from the viewer's own list.
    QTextDocument *doc = viewer.document();
    QTextCursor cursor(doc);
    // A cursor's charFormat() describes the character before it, so the cursor goes one past the
    // picture to read the picture's own format.
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    if (!format.isImageFormat())
        return -1;
    QTextObjectInterface *images = doc->documentLayout()->handlerForObject(QTextFormat::ImageObject);
    if (!images)
        return -2;
    // The image handler works the size out from the format stored in the document, so a width the
    // viewer noted in its list but did not write to the document would be noticed here.
    return qRound(images->intrinsicSize(doc, position, format).width());
}

void TestMText::construction()
{
    MText viewer;
    QCOMPARE(viewer.frameShape(), QFrame::NoFrame);
    QCOMPARE(viewer.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(viewer.contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(viewer.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(viewer.isReadOnly());
    // This is what lets long preformatted lines wrap; preWraps() checks the effect.
    QCOMPARE(viewer.document()->defaultStyleSheet(), QStringLiteral("pre {white-space: normal}"));
    // The margin counts on both sides, so 40 of the 42 pixels that the widths in fit_data() leave
    // out come from here.
    QCOMPARE(viewer.document()->documentMargin(), 20.0);
}

// A break goes when it is spelled <br> or <br/> in lower case and nothing but whitespace stands
// between it and an <img or <pre tag; that whitespace goes with it. In the other rows the text
// comes back unchanged.
void TestMText::dropBreaks_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::newRow("br before img") << "a<br><img src='x'>" << "a<img src='x'>";
    QTest::newRow("br/ before pre") << "a<br/><pre>b</pre>" << "a<pre>b</pre>";
    QTest::newRow("whitespace and newlines between") << "a<br>\n  \t\n<img src='x'>" << "a<img src='x'>";
    // The first break stands before a picture and the second before <pre>, with a space that
    // disappears too; the third stands before plain text and stays.
    QTest::newRow("several") << "<br><img src='1'><br/> <pre>p</pre><br>c" << "<img src='1'><pre>p</pre><br>c";
    QTest::newRow("br before text stays") << "a<br>b" << "a<br>b";
    QTest::newRow("br before paragraph stays") << "a<br><p>b</p>" << "a<br><p>b</p>";
    // One break is taken per picture, the one next to it, so the empty line above is reduced but
    // not lost.
    QTest::newRow("two breaks, the last goes") << "a<br><br><img src='x'>" << "a<br><img src='x'>";
    // Matching goes by exact spelling, so this form and the upper-case one below are left as they
    // are.
    QTest::newRow("br with a space stays") << "a<br /><img src='x'>" << "a<br /><img src='x'>";
    QTest::newRow("upper case stays") << "a<BR><IMG src='x'>" << "a<BR><IMG src='x'>";
}

void TestMText::dropBreaks()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(MText::dropBreaks(html), expected);
}

// Follows one page all the way: the addresses rewritten in the row, the viewer's picture list, the
// widths in the layout, the heading, and the replacement by a second page.
void TestMText::pageWithPictures()
{
    auto row = page(QStringLiteral("<p>First the waveform:</p><img src=\"/img/wide.png\"><p>then the detail:<br>"
                                   "<img src='/img/small.png'></p><p>The end.</p>"));
    // The row already points the addresses at the course's picture folder.
    const QString wide = QDir(pictureFolder()).absoluteFilePath(QStringLiteral("wide.png"));
    const QString small = QDir(pictureFolder()).absoluteFilePath(QStringLiteral("small.png"));
    QVERIFY2(row->text.contains(QStringLiteral("src=\"") + wide + QStringLiteral("\"")), qPrintable(row->text));
    QVERIFY(!row->text.contains(QStringLiteral("/img/")));

    MText viewer;
    // A viewer 800 wide leaves 758 pixels for pictures, more than either needs, so both are
    // expected at their natural width.
    viewer.resize(800, 600);
    viewer.Show(row.get());
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.pictures().size(), 2);
    QCOMPARE(viewer.pictures().at(0).format.name(), wide);
    QCOMPARE(viewer.pictures().at(1).format.name(), small);
    // The natural width is kept as a property of the format itself, apart from the shown width, so
    // a picture that was shrunk can grow back later.
    QCOMPARE(viewer.pictures().at(0).format.intProperty(MText::naturalWidthProperty), 600);
    QCOMPARE(viewer.pictures().at(1).format.intProperty(MText::naturalWidthProperty), 100);
    COMPARE_PX(shownWidth(viewer, viewer.pictures().at(0).position), 600);
    COMPARE_PX(shownWidth(viewer, viewer.pictures().at(1).position), 100);
    // Each listed position has to be the place of the picture's single object replacement
    // character in the document, since all later changes of width go through that position.
    for (const MText::Picture &picture : viewer.pictures())
        QCOMPARE(QTextCursor(viewer.document()).document()->characterAt(picture.position),
                 QChar(QChar::ObjectReplacementCharacter));

    // The heading: the row's lower-case title, centred.
    const QTextBlock heading = viewer.document()->begin();
    // The title stands between a first strong isolate (U+2068) and a pop directional isolate
    // (U+2069), which keeps its own direction from mixing with the right-to-left layout around it.
    QCOMPARE(heading.text(), QChar(0x2068) + QStringLiteral("reading the waveform") + QChar(0x2069));
    QCOMPARE(heading.blockFormat().headingLevel(), 2);
    QCOMPARE(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("then the detail:")));

    // The line break before the second picture went, so it starts its own block line.
    const QTextBlock smallBlock = viewer.document()->findBlock(viewer.pictures().at(1).position);
    // The text and the picture stay in one block, parted by a line separator. It comes from the
    // viewer, since the <br> was dropped: pictureLines_data() expects the same separator where the
    // page has no break at all.
    QCOMPARE(smallBlock.text(), QStringLiteral("then the detail:") + QChar(QChar::LineSeparator)
                                    + QChar(QChar::ObjectReplacementCharacter));

    // A new page replaces the old one and its pictures.
    auto other = page(QStringLiteral("<p>No pictures here.</p>"), QStringLiteral("Second"));
    viewer.Show(other.get());
    // The list must be emptied with the page, as old positions would point into unrelated text of
    // the new document.
    QCOMPARE(viewer.pictures().size(), 0);
    QCOMPARE(viewer.document()->begin().text(), QChar(0x2068) + QStringLiteral("second") + QChar(0x2069));
}

// The expected width is the smaller of the natural width and the viewer's width less 42, and not
// below 0. For a viewer of 300 that gives 258 for the wide picture and 100 for the small one.
void TestMText::fit_data()
{
    QTest::addColumn<QList<int>>("widths");     // viewer widths, in turn
    QTest::addColumn<QList<int>>("wideShown");  // the 600-pixel picture after each
    QTest::addColumn<QList<int>>("smallShown"); // the 100-pixel picture after each
    QTest::newRow("roomy") << QList<int>{900} << QList<int>{600} << QList<int>{100};
    // The boundary: 642 less 42 is 600, so the wide picture just fits without shrinking.
    QTest::newRow("exactly") << QList<int>{642} << QList<int>{600} << QList<int>{100};
    QTest::newRow("narrow") << QList<int>{300} << QList<int>{258} << QList<int>{100};
    QTest::newRow("very narrow") << QList<int>{120} << QList<int>{78} << QList<int>{78};
    // Growing back needs the natural width, not the last shown one: after 258 and 458 the viewer
    // of 1200 would leave 1158, and the picture stops at its own 600.
    QTest::newRow("shrink and grow back") << QList<int>{300, 500, 1200, 400} << QList<int>{258, 458, 600, 358}
                                          << QList<int>{100, 100, 100, 100};
    // 30 less 42 is -12, which has to become 0 instead of reaching the layout as a negative width.
    QTest::newRow("narrower than the margin") << QList<int>{30} << QList<int>{0} << QList<int>{0};
}

void TestMText::fit()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, wideShown);
    QFETCH(QList<int>, smallShown);
    auto row = page(QStringLiteral("<p>a</p><img src='/img/wide.png'><p>b</p><img src='/img/small.png'>"));
    MText viewer;
    // The viewer has its first width before the page is shown, so the first round of the loop
    // resizes to the same size and checks the fitting done by Show() itself.
    viewer.resize(widths.first(), 400);
    viewer.Show(row.get());
    for (int i = 0; i < widths.size(); ++i) {
        viewer.resize(widths.at(i), 400);
        // Makes sure the widget really took the width asked for; otherwise the expected picture
        // widths would not apply.
        QCOMPARE(viewer.width(), widths.at(i));
        COMPARE_PX(shownWidth(viewer, viewer.pictures().at(0).position), wideShown.at(i));
        COMPARE_PX(shownWidth(viewer, viewer.pictures().at(1).position), smallShown.at(i));
        // Only the width is set in the document's format, and Qt derives the height from it: at
        // 258 wide the 600 by 80 picture is about 34 high.
        QTextCursor cursor(viewer.document());
        cursor.setPosition(viewer.pictures().at(0).position + 1);
        QCOMPARE(cursor.charFormat().toImageFormat().quality(), 100);
        // The height follows the picture's proportions.
        QVERIFY(!cursor.charFormat().hasProperty(QTextFormat::ImageHeight));
    }
}

// A picture whose file is absent still gets its place in the list, but without a natural width,
// and it takes no room until a resize finds the file.
void TestMText::missingPicture()
{
    const QString late = QDir(pictureFolder()).filePath(QStringLiteral("late.png"));
    QFile::remove(late);
    auto row = page(QStringLiteral("<p>x</p><img src='/img/late.png'>"));
    MText viewer;
    viewer.resize(500, 400);
    viewer.Show(row.get());
    QCOMPARE(viewer.pictures().size(), 1);
    QVERIFY(!viewer.pictures().at(0).format.hasProperty(MText::naturalWidthProperty));
    COMPARE_PX(shownWidth(viewer, viewer.pictures().at(0).position), 0);
    // Resizing while the file is still absent must leave the picture at 0 and not settle on some
    // made-up size.
    viewer.resize(520, 400);
    COMPARE_PX(shownWidth(viewer, viewer.pictures().at(0).position), 0);

    // The picture arrives later (its fetch finished): the next resize finds it.
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QVERIFY(image.save(late));
    // The width has to differ from the last one, as resizing to the same size sends no resize
    // event. 540 less 42 leaves 498, so the picture appears at its full 200.
    viewer.resize(540, 400);
    QCOMPARE(viewer.pictures().at(0).format.intProperty(MText::naturalWidthProperty), 200);
    COMPARE_PX(shownWidth(viewer, viewer.pictures().at(0).position), 200);
    QVERIFY(QFile::remove(late));
}

// Qt joins neighbouring characters of equal format into one fragment, so a list with one entry per
// fragment would miss the second picture. Each character needs its own entry, and both must be
// fitted: 400 less 42 is 358.
void TestMText::neighbouringPictures()
{
    // The same picture twice in a row makes one fragment of two characters.
    auto row = page(QStringLiteral("<p><img src='/img/wide.png'><img src='/img/wide.png'></p>"));
    MText viewer;
    viewer.resize(400, 400);
    viewer.Show(row.get());
    QCOMPARE(viewer.pictures().size(), 2);
    QCOMPARE(viewer.pictures().at(1).position, viewer.pictures().at(0).position + 1);
    COMPARE_PX(shownWidth(viewer, viewer.pictures().at(0).position), 358);
    COMPARE_PX(shownWidth(viewer, viewer.pictures().at(1).position), 358);
}

// A picture that follows text in its block is moved to a new line by a line separator (U+2028).
// One that starts its block, follows another picture or already has a separator before it gets
// none.
void TestMText::pictureLines_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("block"); // the picture's block; "#" stands for a picture
    QTest::newRow("after text") << "<p>see this:<img src='/img/small.png'></p>" << QStringLiteral("see this:\u2028#");
    QTest::newRow("after text, break dropped") << "<p>see this:<br><img src='/img/small.png'></p>"
                                               << QStringLiteral("see this:\u2028#");
    // The picture stands outside the paragraph in the HTML but ends up in the paragraph's block,
    // so it needs the separator as well.
    QTest::newRow("after a paragraph") << "<p>see this:</p><img src='/img/small.png'>" << QStringLiteral("see this:\u2028#");
    // The break next to the picture is dropped and the other one already supplies the separator,
    // so a second is not added.
    QTest::newRow("two breaks") << "<p>a<br><br><img src='/img/small.png'></p>" << QStringLiteral("a\u2028#");
    QTest::newRow("own paragraph") << "<p>a</p><p><img src='/img/small.png'></p>" << QStringLiteral("#");
    QTest::newRow("text after it") << "<p><img src='/img/small.png'> its caption</p>" << QStringLiteral("# its caption");
    QTest::newRow("picture after picture") << "<p><img src='/img/small.png'><img src='/img/wide.png'></p>"
                                           << QStringLiteral("##");
}

void TestMText::pictureLines()
{
    QFETCH(QString, html);
    QFETCH(QString, block);
    auto row = page(html);
    MText viewer;
    viewer.resize(800, 400);
    viewer.Show(row.get());
    QVERIFY(!viewer.pictures().isEmpty());
    QTextDocument *doc = viewer.document();
    QString text = doc->findBlock(viewer.pictures().last().position).text();
    text.replace(QChar(QChar::ObjectReplacementCharacter), QLatin1Char('#'));
    QCOMPARE(text, block);
    // The list still points at the pictures after the inserted line breaks.
    for (const MText::Picture &picture : viewer.pictures()) {
        // Every separator inserted moves what follows by one character, so positions noted before
        // the insertion would now hit a separator or a letter instead of the picture.
        QCOMPARE(doc->characterAt(picture.position), QChar(QChar::ObjectReplacementCharacter));
        QTextCursor cursor(doc);
        cursor.setPosition(picture.position + 1);
        QVERIFY(cursor.charFormat().isImageFormat());
        QCOMPARE(cursor.charFormat().toImageFormat().name(), picture.format.name());
    }
}

// Line height is the same in every block, while the centring and the margins of 5 and 10 mark the
// block that holds a picture.
void TestMText::blockFormats()
{
    auto row = page(QStringLiteral("<p>one</p><p>two<img src='/img/small.png'></p><ul><li>three</li></ul>"));
    MText viewer;
    viewer.resize(600, 400);
    viewer.Show(row.get());
    QTextDocument *doc = viewer.document();
    const int pictureBlock = doc->findBlock(viewer.pictures().at(0).position).blockNumber();
    int blocks = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++blocks) {
        const QTextBlockFormat format = block.blockFormat();
        QCOMPARE(format.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        QCOMPARE(format.lineHeight(), 125.0);
        if (block.blockNumber() == pictureBlock) {
            QCOMPARE(format.topMargin(), 5.0);
            QCOMPARE(format.bottomMargin(), 10.0);
            QCOMPARE(format.alignment(), Qt::AlignCenter);
        } else {
            // Other blocks may share one of the two margins with the picture's block, but not
            // both.
            QVERIFY(format.bottomMargin() != 10.0 || format.topMargin() != 5.0);
        }
    }
    // The heading, the two paragraphs and the list item make at least four, which shows that the
    // loop did not pass over a nearly empty document.
    QVERIFY(blocks >= 4);
}

void TestMText::preWraps()
{
    // The phrase has 49 characters, so eight of them make a single source line of 392, far too
    // long for a viewer 300 pixels wide.
    const QString words = QStringLiteral("one two three four five six seven eight nine ten ").repeated(8);
    auto row = page(QStringLiteral("<pre>") + words + QStringLiteral("</pre>"));
    MText viewer;
    viewer.resize(300, 400);
    viewer.Show(row.get());
    // The first block is the heading with the title; the preformatted text follows it.
    QTextBlock block = viewer.document()->begin().next();
    QVERIFY(block.text().startsWith(QStringLiteral("one two")));
    // Asking for the rectangle makes the layout work through this block, so that the line count
    // read below is filled in.
    viewer.document()->documentLayout()->blockBoundingRect(block);
    QVERIFY(block.layout());
    QVERIFY2(block.layout()->lineCount() > 3, qPrintable(QString::number(block.layout()->lineCount())));
}

// Web and mail addresses go to the opener; local files, relative addresses, fragments and scripts
// do nothing, so a page cannot start a program or lead the viewer elsewhere.
void TestMText::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.com/page?a=1" << true;
    QTest::newRow("http") << "http://example.com/" << true;
    QTest::newRow("mail") << "mailto:teacher@example.com" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("relative page") << "other.html" << false;
    QTest::newRow("absolute path") << "/usr/bin/xterm" << false;
    QTest::newRow("fragment") << "#end" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void TestMText::links()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    // The page contains an anchor called "end", so the fragment row has a real target and is still
    // expected to do nothing.
    auto row = page(QStringLiteral("<p><a href=\"") + link + QStringLiteral("\">go</a></p><p><a name='end'>end</a></p>"));
    MText viewer;
    viewer.resize(400, 300);
    viewer.Show(row.get());
    const QString before = viewer.toHtml();
    // The signal is sent directly, which tests the decision about the address without depending on
    // layout or the mouse; clickedLink() covers the real click.
    emit viewer.anchorClicked(QUrl(link));
    QCOMPARE(m_opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(m_opened.at(0), QUrl(link));
    // The viewer stays on the page.
    QCOMPARE(viewer.toHtml(), before);
    // An empty source shows that the text browser did not follow the link on its own.
    QVERIFY(viewer.source().isEmpty());
}

void TestMText::clickedLink()
{
    auto row = page(QStringLiteral("<p><a href='https://example.com/more'>more about it</a></p>"));
    MText viewer;
    viewer.resize(400, 300);
    viewer.Show(row.get());
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const QString before = viewer.toPlainText();
    QTextCursor cursor(viewer.document());
    // The page has no pictures and each block end counts as one character in both, so an index in
    // the plain text is also a position in the document. The word lies in the middle of the link,
    // which keeps the click away from its edges.
    cursor.setPosition(viewer.toPlainText().indexOf(QStringLiteral("about")));
    // cursorRect() answers in viewport coordinates, so the click below is sent to the viewport and
    // not to the viewer.
    const QPoint at = viewer.cursorRect(cursor).center();
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.at(0), QUrl(QStringLiteral("https://example.com/more")));
    QCOMPARE(viewer.toPlainText(), before);
}

// ShowItem() accepts any object, so a foreign object or null has to leave the current page
// standing and not clear it.
void TestMText::otherItemsIgnored()
{
    auto row = page(QStringLiteral("<p>kept</p>"));
    MText viewer;
    viewer.ShowItem(row.get());
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("kept")));
    QObject stranger;
    viewer.ShowItem(&stranger);
    viewer.ShowItem(nullptr);
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("kept")));
}

QTEST_MAIN(TestMText)
#include "tst_mtext.moc"
