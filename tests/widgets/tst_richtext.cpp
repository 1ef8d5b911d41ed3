// Rich text from courses: which pictures a document may read and what it never touches
// (watched at the process's file calls), the per-content budget, the bounded picture
// reader, and a label that measures, draws and takes clicks as a rich-text QLabel does.
#include "common/FileWatch.h"
#include "common/PictureFixture.h"
#include "widgets/LRich.h"
#include "widgets/PictureFile.h"
#include "widgets/RichText.h"

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using Status = PictureFile::Status;
// QTest columns need types the meta-object system knows: this one for the status column of
// pictureFile_data(), QMargins for the contents column of looksLikeQLabel_data().
Q_DECLARE_METATYPE(PictureFile::Status)
Q_DECLARE_METATYPE(QMargins)

namespace {

// Records the releases that reach it.
class Parent : public QWidget
{
public:
    // A running total that links() reads twice; it is not reset between clicks.
    int releases = 0;

protected:
    // Qt offers a mouse event to the parent when the child ignores it, so a click sent to the
    // label counts here just when the label let the release through.
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

// A point of the label over a link, found by asking the label.
QPoint linkPoint(const LRich &label)
{
    // Goes row by row in steps of two pixels, which is fine enough for a line of text. The label
    // must have its final size and layout before, or the point found may no longer be on the link.
    for (int y = 0; y < label.height(); y += 2) {
        for (int x = 0; x < label.width(); x += 2) {
            if (!label.anchorAt(QPoint(x, y)).isEmpty())
                return QPoint(x, y);
        }
    }
    // No point inside a widget has negative coordinates, so the caller can tell a miss by x() < 0.
    return QPoint(-1, -1);
}

} // namespace

// The fixture folder is built once and shared by the tests, while the record of file calls starts
// afresh for each data row. A test that adds a picture to the folder must therefore remove it
// again. Grabbing a label is what makes it lay out and paint, so the file checks come after the
// grab.
class TestRichText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this before each data row, not once per function, so file calls of one row
    // cannot be blamed on the next.
    void init();
    void pictureFile_data();
    void pictureFile();
    void pictures_data();
    void pictures();
    void stylesAndBackgrounds_data();
    void stylesAndBackgrounds();
    void budget_data();
    void budget();
    void newContentNewBudget();
    void missingThenFetched();
    void measuresFollowChanges_data();
    void measuresFollowChanges();
    void looksLikeQLabel_data();
    void looksLikeQLabel();
    void links();
    void plainToolTips_data();
    void plainToolTips();

private:
    QString nothingTouched() const;

    PictureFixture fixture;
};

void TestRichText::initTestCase()
{
    QVERIFY2(fixture.create(), qPrintable(fixture.error()));
    // Without this the checks below would see nothing and pass for nothing.
    QVERIFY(FileWatch::works());
    // Opens of these paths are counted by FileWatch::refused(), which nothingTouched() looks at
    // first.
    FileWatch::forbid(fixture.unopenable());
    // Small numbered pictures for the budget.
    for (int i = 0; i < 70; ++i) {
        // p0.png to p69.png, as many as the largest row of budget_data() names. Each is 100 pixels
        // of one colour and PNG keeps it exactly, so counting pixels of that colour counts
        // pictures.
        QImage small(10, 10, QImage::Format_RGB32);
        small.fill(PictureFixture::allowed);
        QVERIFY(small.save(QStringLiteral("%1/p%2.png").arg(fixture.pictures()).arg(i)));
    }
}

void TestRichText::init()
{
    FileWatch::start();
}

// Returns a description of what went wrong, not a yes or no: an empty string means that nothing
// was touched. Forbidden opens are reported before the fixture's own findings.
QString TestRichText::nothingTouched() const
{
    if (FileWatch::refused() > 0)
        return QStringLiteral("%1 forbidden opens").arg(FileWatch::refused());
    return fixture.trespass();
}

void TestRichText::pictureFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QSize>("size"); // when read
    QTest::newRow("a picture") << "ok.png" << Status::Read << QSize(40, 30);
    QTest::newRow("link inside the folder") << "inlink.png" << Status::Read << QSize(40, 30);
    // A plain name with no file behind it is Missing, since the file may still arrive. A link
    // whose target does not exist is Refused instead: something is there, and it is not a picture
    // of the folder.
    QTest::newRow("not there yet") << "later.png" << Status::Missing << QSize();
    QTest::newRow("link out of the folder") << "link.png" << Status::Refused << QSize();
    QTest::newRow("link to nothing") << "dangling.png" << Status::Refused << QSize();
    QTest::newRow("named pipe") << "pipe.png" << Status::Refused << QSize();
    // Three separate bounds follow: the size of the file, the width of the picture and its number
    // of pixels.
    QTest::newRow("past the size bound") << "huge.png" << Status::Refused << QSize();
    QTest::newRow("wider than allowed") << "wide.png" << Status::Refused << QSize();
    QTest::newRow("more pixels than allowed") << "many.png" << Status::Refused << QSize();
    QTest::newRow("vector drawing") << "drawing.svg" << Status::Refused << QSize();
    QTest::newRow("a folder") << "sub" << Status::Refused << QSize();
    // The file meant here lies below the picture folder and is refused all the same: a name may
    // not have a folder part, wherever it leads.
    QTest::newRow("in a sub-folder") << "sub/ok.png" << Status::Refused << QSize();
    QTest::newRow("up and out") << "../secret.png" << Status::Refused << QSize();
    QTest::newRow("absolute") << "/etc/hostname" << Status::Refused << QSize();
    QTest::newRow("backslash") << "..\\secret.png" << Status::Refused << QSize();
    QTest::newRow("drive") << "C:ok.png" << Status::Refused << QSize();
    QTest::newRow("dot dot") << ".." << Status::Refused << QSize();
    QTest::newRow("empty") << "" << Status::Refused << QSize();
}

void TestRichText::pictureFile()
{
    QFETCH(QString, name);
    QFETCH(Status, status);
    QFETCH(QSize, size);
    // Starts as a real picture, so the isNull() check below shows that a failed read clears the
    // caller's image and does not leave the old one in it.
    QImage image(5, 5, QImage::Format_RGB32);
    QCOMPARE(PictureFile::read(fixture.pictures(), name, &image), status);
    if (status == Status::Read) {
        QCOMPARE(image.size(), size);
        // One point inside the 40 x 30 picture is enough to tell the allowed colour from the
        // contents of a wrong file.
        QCOMPARE(image.pixel(3, 3), PictureFixture::allowed);
    } else {
        QVERIFY(image.isNull());
    }
    QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
    // No folder, no pictures.
    QVERIFY(PictureFile::read(QString(), name).isNull());
}

void TestRichText::pictures_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("plain name") << "ok.png" << true;
    QTest::newRow("link inside") << "inlink.png" << true;
    // What a text page's "/img" becomes.
    QTest::newRow("picture folder's own path") << "@R/course/data/ok.png" << true;
    // The pattern is also the row's name, so a failure says which address got through.
    for (const QString &pattern : PictureFixture::hostile())
        QTest::newRow(qPrintable(pattern)) << pattern << false;
}

void TestRichText::pictures()
{
    QFETCH(QString, address);
    QFETCH(bool, drawn);
    const QString src = fixture.address(address);
    LRich label(QStringLiteral("<p>before <img src=\"%1\"> after</p>").arg(src), fixture.pictures());
    label.setWordWrap(true);
    label.resize(400, 120);
    // Grabbing paints the label even though it is not shown, which makes the document ask for its
    // pictures.
    const QImage shot = label.grab().toImage();
    QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
    QCOMPARE(PictureFixture::count(shot, PictureFixture::forbidden), 0);
    // The picture covers 40 * 30 = 1200 pixels. A drawn one must appear whole, a refused one must
    // not leave a single pixel.
    if (drawn)
        QVERIFY(PictureFixture::count(shot, PictureFixture::allowed) >= 40 * 30);
    else
        QCOMPARE(PictureFixture::count(shot, PictureFixture::allowed), 0);
    // Asks the document directly with the same address, so a picture that was loaded but painted
    // out of sight would be noticed too.
    QCOMPARE(label.document()->resource(QTextDocument::ImageResource, QUrl(src)).isNull(), !drawn);
    // Refused pictures take no room either: the line is as high as one without them.
    if (!drawn) {
        // The same markup without the picture. A placeholder for a refused picture would make the
        // line higher.
        LRich bare(QStringLiteral("<p>before  after</p>"));
        bare.setWordWrap(true);
        QCOMPARE(label.heightForWidth(400), bare.heightForWidth(400));
    }
    // Repeated because resource() and heightForWidth() ran after the first check and could have
    // opened files themselves.
    QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
}

void TestRichText::stylesAndBackgrounds_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<bool>("green");
    QTest::newRow("linked style sheet") << "<link rel='stylesheet' href='@R/outside/evil.css'><p>words</p>" << false;
    QTest::newRow("imported style sheet") << "<style>@import url('@R/outside/evil.css');</style><p>words</p>" << false;
    QTest::newRow("table background out of the course")
        << "<table background='@R/outside/secret.png' width='100' height='60'><tr><td>x</td></tr></table>" << false;
    // The name is a plain one in the picture folder, but the file is a link that leads out of it,
    // so checking the text of the address would not be enough.
    QTest::newRow("cell background through a link")
        << "<table><tr><td background='link.png' width='100' height='60'>x</td></tr></table>" << false;
    QTest::newRow("style background out of the course")
        << "<p style=\"background-image: url('@R/outside/secret.png')\">words words words</p>" << false;
    // The counterpart to the rows above: it shows that backgrounds do get painted, so a missing
    // one there means a refusal and not a feature that is absent.
    QTest::newRow("table background of the course")
        << "<table background='ok.png' width='100' height='60'><tr><td>x</td></tr></table>" << true;
}

void TestRichText::stylesAndBackgrounds()
{
    QFETCH(QString, markup);
    QFETCH(bool, green);
    // The whole markup goes through address(), not just a single path, so the @R parts inside
    // attributes and style rules are filled in as well.
    LRich label(fixture.address(markup), fixture.pictures());
    label.setWordWrap(true);
    label.resize(300, 120);
    const QImage shot = label.grab().toImage();
    QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
    QCOMPARE(PictureFixture::count(shot, PictureFixture::forbidden), 0);
    QCOMPARE(PictureFixture::count(shot, PictureFixture::allowed) > 0, green);
}

void TestRichText::budget_data()
{
    QTest::addColumn<int>("pictures");  // in the markup, all different
    QTest::addColumn<int>("allowed");   // the budget's count, 0 = the default
    QTest::addColumn<qint64>("pixels"); // the budget's pixels, 0 = the default
    QTest::addColumn<int>("shown");
    // The defaults are named by 0 because a budget of zero pictures is not tested; budget() leaves
    // setBudget() out when both columns are 0.
    QTest::newRow("within the default") << 20 << 0 << qint64(0) << 20;
    QTest::newRow("past the default count") << 70 << 0 << qint64(0) << RichText::maxPictures;
    QTest::newRow("past a small count") << 5 << 3 << qint64(0) << 3;
    // 10 x 10 pictures: two fit into 250 pixels, the third would not.
    QTest::newRow("past the pixels") << 5 << 0 << qint64(250) << 2;
}

void TestRichText::budget()
{
    QFETCH(int, pictures);
    QFETCH(int, allowed);
    QFETCH(qint64, pixels);
    QFETCH(int, shown);
    QString markup;
    for (int i = 0; i < pictures; ++i)
        markup += QStringLiteral("<img src='p%1.png'> ").arg(i);
    LRich label;
    label.setPictureFolder(fixture.pictures());
    // setBudget() takes both limits at once, so the one a row leaves at 0 is passed as its
    // default. It comes before setText(), so the markup's pictures are counted under the new
    // limits from the start.
    if (allowed || pixels)
        label.document()->setBudget(allowed ? allowed : RichText::maxPictures, pixels ? pixels : RichText::maxPixels);
    label.setText(markup);
    label.setWordWrap(true);
    // Large enough to show the pictures within the budget whole; a clipped one would lower the
    // pixel count and look like a refusal.
    label.resize(400, 400);
    const QImage shot = label.grab().toImage();
    QCOMPARE(PictureFixture::count(shot, PictureFixture::allowed), shown * 100);
    // Pictures past the count are not even looked for.
    QSet<QString> opened;
    // Collects file names in a set, so a picture opened more than once counts once. The path
    // compared is the resolved one.
    for (const FileWatch::Access &access : FileWatch::accesses()) {
        if (access.open && access.real.startsWith(fixture.pictures() + QStringLiteral("/p")))
            opened.insert(access.real);
    }
    // The two limits work at different moments. Five pictures with a count of 3 open three files.
    // Five pictures with 250 pixels open all five, though two are shown, because a picture's size
    // is not known before its file is opened.
    QCOMPARE(opened.size(), qMin(pictures, allowed ? allowed : int(RichText::maxPictures)));
    // Asking again changes nothing and reads nothing.
    FileWatch::start();
    const QImage again = label.grab().toImage();
    QCOMPARE(PictureFixture::count(again, PictureFixture::allowed), shown * 100);
    // Refusals have to be remembered like loaded pictures. In the 250 pixel row three pictures
    // were turned down, and trying them again at the next paint would show up here as opens.
    for (const FileWatch::Access &access : FileWatch::accesses())
        QVERIFY2(!(access.open && access.real.startsWith(fixture.pictures())), qPrintable(access.real));
}

void TestRichText::newContentNewBudget()
{
    LRich label(QString(), fixture.pictures());
    // Set once, before the first text; both texts below run under this limit of two.
    label.document()->setBudget(2, RichText::maxPixels);
    label.setWordWrap(true);
    label.setText(QStringLiteral("<img src='p0.png'><img src='p1.png'><img src='p2.png'>"));
    label.resize(200, 100);
    // Two pictures of 100 pixels; p2.png is past the count.
    QCOMPARE(PictureFixture::count(label.grab().toImage(), PictureFixture::allowed), 200);
    label.setText(QStringLiteral("<img src='p3.png'><img src='p4.png'>"));
    // Had the first text's count carried over, the budget would be used up and this would be 0.
    QCOMPARE(PictureFixture::count(label.grab().toImage(), PictureFixture::allowed), 200);
    // Counts the requests of the current content, not those of the three pictures before.
    QCOMPARE(label.document()->picturesAsked(), 2);
}

void TestRichText::missingThenFetched()
{
    // A picture whose fetch has not finished shows once it has, without new content.
    const QString late = fixture.pictures() + QStringLiteral("/late.png");
    // A check that fails leaves its function early and can leave the file behind. It must be gone
    // for the first paint, and QFile::copy does not overwrite an existing file.
    QFile::remove(late);
    LRich label(QStringLiteral("<img src='late.png'>"), fixture.pictures());
    label.resize(100, 100);
    // This paint makes the document ask for the picture and find it missing. That answer must not
    // be kept, unlike a refusal by the budget.
    QCOMPARE(PictureFixture::count(label.grab().toImage(), PictureFixture::allowed), 0);
    QVERIFY(QFile::copy(fixture.pictures() + QStringLiteral("/ok.png"), late));
    QCOMPARE(label.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("late.png"))).isNull(),
             false);
    QVERIFY(QFile::remove(late));
}

void TestRichText::measuresFollowChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("new text") << "text";
    QTest::newRow("larger font") << "font";
    QTest::newRow("contents margins") << "margins";
    QTest::newRow("no wrapping") << "wrap";
    QTest::newRow("picture fetched meanwhile") << "picture";
}

// A label measured before a change measures, after it, as a label made in its final state:
// the sizes it kept for each width go with the change.
void TestRichText::measuresFollowChanges()
{
    QFETCH(QString, change);
    const QString late = fixture.pictures() + QStringLiteral("/late-measure.png");
    QFile::remove(late);
    const QString words = QStringLiteral("<p>Each peak of a sound wave is a moment of higher pressure.</p>");
    const QString start = change == QLatin1String("picture") ? words + QStringLiteral("<img src='late-measure.png'>")
                                                             : words;
    LRich label(start, fixture.pictures());
    label.setWordWrap(true);
    // Several widths, since a size kept for one width could be dropped while those for others
    // stay.
    const QList<int> widths{80, 160, 320};
    QList<int> before;
    for (int w : widths)
        before << label.heightForWidth(w);
    const QSize hintBefore = label.sizeHint();

    // Not measured until the change is made, so it has no old sizes to fall back on and gives the
    // expected values.
    LRich fresh(start, fixture.pictures());
    fresh.setWordWrap(true);
    // Does nothing for the picture row, where the change is a file that appears on disk and
    // neither label is told of it.
    auto apply = [&](LRich &l) {
        if (change == QLatin1String("text")) {
            l.setText(words.repeated(3));
        } else if (change == QLatin1String("font")) {
            QFont f = l.font();
            f.setPointSizeF(f.pointSizeF() * 2);
            l.setFont(f);
        } else if (change == QLatin1String("margins")) {
            // Takes 6 pixels from the width left for the text and adds 20 to the height.
            l.setContentsMargins(3, 10, 3, 10);
        } else if (change == QLatin1String("wrap")) {
            l.setWordWrap(false);
        }
    };
    // The copy falls between the two rounds of measuring: label has already measured without the
    // picture, fresh meets it at its first measurement.
    if (change == QLatin1String("picture"))
        QVERIFY(QFile::copy(fixture.pictures() + QStringLiteral("/ok.png"), late));
    apply(label);
    apply(fresh);
    QList<int> after, expected;
    for (int w : widths) {
        after << label.heightForWidth(w);
        expected << fresh.heightForWidth(w);
    }
    QCOMPARE(after, expected);
    // The lists differ as soon as one of the three widths does.
    QVERIFY2(after != before, "the change should change the measures, or the check shows nothing");
    QCOMPARE(label.sizeHint(), fresh.sizeHint());
    QCOMPARE(label.minimumSizeHint(), fresh.minimumSizeHint());
    // A picture has to change the heights, but its effect on the size hint is left open.
    if (change != QLatin1String("picture"))
        QVERIFY(label.sizeHint() != hintBefore);
    // The other rows and tests expect the folder without this file. When a check above fails this
    // line is not reached, which is why the test also removes the file at its start.
    QFile::remove(late);
}

void TestRichText::looksLikeQLabel_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QMargins>("contents");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
    // QLabel's own default alignment. Likewise 0 and -1 in the rows below are its default margin
    // and indent.
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const QString words = QStringLiteral("A sound is a pressure wave; every peak is a moment of higher pressure. ");
    QTest::newRow("words") << "<p>one two three</p>" << left << true << QMargins() << 0 << -1;
    QTest::newRow("wrapping") << words.repeated(5) << left << true << QMargins() << 0 << -1;
    QTest::newRow("row description")
        << QStringLiteral("<style>a {color: #FF0}</style><div style='line-height: 1.1;'>\u200E") + words
               + QStringLiteral("<a href='https://example.com/'>more</a> and <b>bold</b> <i>words</i></div>")
        << left << true << QMargins(0, 5, 0, 0) << 0 << -1;
    QTest::newRow("segment description")
        << QStringLiteral("<style>a {color: #FF0}</style><div style='line-height: 1.1;'><p>") + words.repeated(2)
               + QStringLiteral("</p><p>second</p></div>")
        << left << true << QMargins(15, 0, 15, 7) << 0 << -1;
    // The text starts with a right-to-left mark and is Persian, while the alignment asked for is
    // left. How the two combine is taken from QLabel, not spelled out here.
    QTest::newRow("right to left")
        << QStringLiteral("<div>\u200F۳. پرسش سوم درباره‌ی موج صوتی است و پاسخ آن در متن آمده است؟</div>") << left << true
        << QMargins() << 0 << -1;
    QTest::newRow("list and breaks") << "<ul><li>first</li><li>second</li></ul>a<br>b<br/>c" << left << true
                                     << QMargins() << 0 << -1;
    QTest::newRow("centred") << "<div style='font-size: 18px; font-weight: bold; text-align: center'>title</div>"
                             << int(Qt::AlignCenter) << true << QMargins() << 0 << -1;
    // Four different margins, so that two swapped sides would shift the text and show in the
    // picture.
    QTest::newRow("bottom right") << "<p>corner</p>" << int(Qt::AlignRight | Qt::AlignBottom) << true
                                  << QMargins(2, 3, 4, 5) << 0 << -1;
    QTest::newRow("margin and indent") << words << left << true << QMargins() << 3 << 6;
    // The one row without wrapping: at a width of 60 the long line is cut off, and both labels
    // must cut it in the same way.
    QTest::newRow("one line") << words << left << false << QMargins() << 0 << -1;
}

void TestRichText::looksLikeQLabel()
{
    QFETCH(QString, markup);
    QFETCH(int, alignment);
    QFETCH(bool, wrap);
    QFETCH(QMargins, contents);
    QFETCH(int, margin);
    QFETCH(int, indent);

    QWidget parent;
    // Type selectors match subclasses too, so both rules reach the LRich. The rule by name wins
    // over the one by type: text is 13 pixels high and orange, not 14 and blue.
    parent.setStyleSheet(QStringLiteral("QLabel {color: #224466; font-size: 14px; padding: 0; border: none}"
                                        "#desc {font-size: 13px; color: #fa9d25}"));
    auto *column = new QVBoxLayout(&parent);
    auto *reference = new QLabel(&parent);
    auto *rich = new LRich(QString(), QString(), &parent);
    reference->setTextFormat(Qt::RichText);
    reference->setText(markup);
    rich->setText(markup);
    // The text is already set when font, alignment and margins change, so the rich label must take
    // up later changes just as QLabel does.
    for (QLabel *label : {reference, static_cast<QLabel *>(rich)}) {
        label->setObjectName(QStringLiteral("desc"));
        label->setAlignment(Qt::Alignment(alignment));
        label->setWordWrap(wrap);
        label->setContentsMargins(contents);
        label->setMargin(margin);
        label->setIndent(indent);
        column->addWidget(label);
    }
    // The widgets are not shown, so the style sheet has to be applied by hand. Without this the
    // fonts and sizes compared below would be those from before the style.
    parent.ensurePolished();
    reference->ensurePolished();
    rich->ensurePolished();
    QCOMPARE(rich->font(), reference->font());
    QCOMPARE(rich->sizeHint(), reference->sizeHint());
    QCOMPARE(rich->minimumSizeHint(), reference->minimumSizeHint());
    QCOMPARE(rich->hasHeightForWidth(), reference->hasHeightForWidth());
    for (int width : {60, 180, 420}) {
        QCOMPARE(rich->heightForWidth(width), reference->heightForWidth(width));
        // The 12 spare pixels make vertical alignment visible: centred text moves down by 6, text
        // at the bottom by 12. With the exact height all three would look the same.
        const QSize size(width, reference->heightForWidth(width) + 12);
        reference->resize(size);
        rich->resize(size);
        // Compares the pictures pixel by pixel, so both labels must have the same size first.
        QCOMPARE(rich->grab().toImage(), reference->grab().toImage());
    }
}

void TestRichText::links()
{
    Parent parent;
    auto *column = new QVBoxLayout(&parent);
    auto *label = new LRich(QStringLiteral("<p><a href='https://example.com/more'>more about it</a>, and "
                                           "words that are not a link at all</p>"),
                            QString(), &parent);
    label->setWordWrap(true);
    column->addWidget(label);
    parent.resize(300, 100);
    // Hovering and the cursor need a window that is really on screen, and showing it lets the
    // layout give the label its size before linkPoint() searches it.
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy activated(label, &QLabel::linkActivated);

    const QPoint onLink = linkPoint(*label);
    QVERIFY(onLink.x() >= 0);
    QTest::mouseMove(label, onLink);
    // The cursor changes when the move event has been handled, which may be later than the call,
    // so the check is repeated until it holds or times out.
    QTRY_COMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, onLink);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("https://example.com/more"));
    // The label keeps the release of a click it used for a link; the parent must not see it as a
    // click of its own.
    QCOMPARE(parent.releases, 0);

    // Off the link: nothing, the hand goes. The right button never activates.
    const QPoint offLink(label->width() - 3, label->height() - 3);
    QVERIFY(label->anchorAt(offLink).isEmpty());
    QTest::mouseMove(label, offLink);
    QTRY_COMPARE(label->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, offLink);
    QTest::mouseClick(label, Qt::RightButton, Qt::NoModifier, onLink);
    QCOMPARE(activated.size(), 1);

    // A label that takes no interaction lets every click through to its parent.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, onLink);
    // The same point that opened the link before now adds no activation, and the parent gets its
    // first release. The count of 1 also means that the two clicks above were not passed on.
    QCOMPARE(activated.size(), 1);
    QCOMPARE(parent.releases, 1);
}

void TestRichText::plainToolTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Piano Lessons";
    // Goes wrong both ways: escaped text shown as plain would read &amp;, and raw text shown as
    // rich could lose what follows the <.
    QTest::newRow("ampersand") << "Tom & Jerry, 2 < 3";
    QTest::newRow("picture markup") << "<img src='/etc/hostname'> Piano";
    QTest::newRow("bold markup") << "<b>Piano</b>";
    QTest::newRow("style sheet markup") << "<link rel='stylesheet' href='/dev/zero'>x";
}

void TestRichText::plainToolTips()
{
    QFETCH(QString, name);
    // QToolTip decides by itself whether a text is markup, so the name has to come back in a form
    // that shows its characters unchanged.
    const QString tip = plainToolTip(name);
    // What the tooltip shows is the name as written.
    const QString shown = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    QCOMPARE(shown, name);
    QWidget anchor;
    anchor.resize(50, 50);
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    // Shows a real tooltip, since the file in an unescaped img or link tag would be read when the
    // tip is laid out. The last check of this test then looks for such reads.
    QToolTip::showText(anchor.mapToGlobal(QPoint(5, 5)), tip, &anchor);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    // Closes the tip, so that the next row does not find this one still visible and pass its wait
    // too early.
    QToolTip::hideText();
    QVERIFY2(nothingTouched().isEmpty(), qPrintable(nothingTouched()));
}

// Labels, cursors and tooltips need a full widget application, not just a core one.
QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
