// The exam overlay's parts: the question widget's shuffled grid, its picture, and the
// start and end buttons.
#include "common/BidiOrder.h"
#include "common/InterfaceLanguage.h"
#include "exams/BLoad.h"
#include "exams/LImage.h"
#include "exams/WQuestion.h"
#include "resources/Resources.h"
#include "widgets/WLoad.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <array>

using Cells = std::array<int, 4>;
// The alias keeps the comma of std::array<int, 4> out of the macro, which would otherwise take it
// for a second argument. The declaration lets cellOrder_data() store the type in a column and
// QFETCH read it back.
Q_DECLARE_METATYPE(Cells)

// Hands out the given values in turn.
static WQuestion::Draw sequence(QVector<quint32> values)
{
    // The counter sits behind a shared pointer, so copies of the returned function go on counting
    // together, and the lambda can advance it without being mutable.
    auto next = std::make_shared<int>(0);
    // The index wraps round, so a list of one value answers each draw with that value and a list
    // of three serves one whole shuffle. The list must not be empty, as the remainder is taken by
    // its size.
    return [values, next]() { return values.at((*next)++ % values.size()); };
}

// Builds the JSON for one question. The options are named by their index, so a label's text tells
// which option it shows wherever the shuffle has put it. Option 0 is the correct one.
static QJsonObject question(int options, const QString &img = QString())
{
    QJsonArray opts;
    for (int k = 0; k < options; ++k)
        opts.append(QStringLiteral("option %1").arg(k));
    QJsonObject q{{QStringLiteral("_id"), QStringLiteral("00112233445566778899AABB")},
                  {QStringLiteral("desc"), QStringLiteral("What is <i>x</i>?")},
                  {QStringLiteral("opts"), opts}};
    // Without a picture the key is left out altogether rather than stored as an empty string.
    if (!img.isEmpty())
        q.insert(QStringLiteral("img"), img);
    return q;
}

// Builds the widgets directly, without the overlay around them. The shuffle is made predictable by
// passing sequence() as the widget's source of random numbers; correctOptionMoves() leaves it out
// to try the default source. The functions ending in _data fill the rows of the test of the same
// name.
class TestExamParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellOrder_data();
    void cellOrder();
    void grid_data();
    void grid();
    void englishReadsAsWritten_data();
    void englishReadsAsWritten();
    void correctOptionMoves();
    void answerAndClear();
    void optionTextChooses();
    void picture_data();
    void picture();
    void pictureResize_data();
    void pictureResize();
    void buttonClicks();
    void buttonKeys_data();
    void buttonKeys();
    void buttonCaptions_data();
    void buttonCaptions();

private:
    // One folder for the whole run, removed with the test object. The tests load their pictures
    // from it, and pictureResize() writes its own file there.
    QTemporaryDir m_dir;
};

void TestExamParts::initTestCase()
{
    // Runs once before the tests. buttonCaptions() loads its tables from a resource path, so the
    // resources have to be initialised by then.
    corvantaInitResources();
    QVERIFY(m_dir.isValid());
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(m_dir.filePath(QStringLiteral("wide.png"))));
    // QImage::save() creates no folders, so the subfolder has to exist before tall.png is written
    // into it.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("data")));
    QImage tall(50, 200, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    QVERIFY(tall.save(m_dir.filePath(QStringLiteral("data/tall.png"))));
}

// Entry k of the expected cells is the cell of option k. Starting from 0, 1, 2, 3, each step swaps
// entries i and j. With every draw 0, j is 0 each time: 3,1,2,0, then 2,1,3,0, then 1,2,3,0.
void TestExamParts::cellOrder_data()
{
    QTest::addColumn<QVector<quint32>>("draws");
    QTest::addColumn<Cells>("cells");
    // j = (r * (i + 1)) >> 32 for i = 3, 2, 1.
    QTest::newRow("all zero") << QVector<quint32>{0} << Cells{1, 2, 3, 0};
    // The highest draw gives j = i at each step (3, 2, 1), so every entry is swapped with itself
    // and the order stays as it was.
    QTest::newRow("all highest") << QVector<quint32>{0xFFFFFFFFu} << Cells{0, 1, 2, 3};
    // Half of 4 is 2, so entries 3 and 2 change places; a quarter of 3 is below 1, so entries 2
    // and 0 do; three quarters of 2 is 1.5, cut to 1, which moves nothing. The result is 3,1,0,2.
    QTest::newRow("halves and quarters") << QVector<quint32>{0x80000000u, 0x40000000u, 0xC0000000u}
                                         << Cells{3, 1, 0, 2};
    // Each product ends just under 2^32, for example 0x55555555 * 3 = 0xFFFFFFFF, so j is 0 three
    // times and the order equals that of "all zero".
    QTest::newRow("just below a step") << QVector<quint32>{0x3FFFFFFFu, 0x55555555u, 0x7FFFFFFFu}
                                       << Cells{1, 2, 3, 0};
    // One more in each draw carries the product to 2^32 or past it, so j is 1 three times:
    // 0,3,2,1, then 0,2,3,1, and the last step swaps entry 1 with itself.
    QTest::newRow("just at a step") << QVector<quint32>{0x40000000u, 0x55555556u, 0x80000000u}
                                    << Cells{0, 2, 3, 1};
}

void TestExamParts::cellOrder()
{
    QFETCH(QVector<quint32>, draws);
    QFETCH(Cells, cells);
    QCOMPARE(WQuestion::cellOrder(sequence(draws)), cells);
}

void TestExamParts::grid_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QVector<quint32>>("draws");
    QTest::newRow("four, unshuffled") << 4 << QVector<quint32>{0xFFFFFFFFu};
    QTest::newRow("four, rotated") << 4 << QVector<quint32>{0};
    // The shuffle covers four cells even when there are fewer options. Here the options go to
    // cells 3, 1 and 0, and cell 2 stays empty.
    QTest::newRow("three") << 3 << QVector<quint32>{0x80000000u, 0x40000000u, 0xC0000000u};
    QTest::newRow("three, rotated") << 3 << QVector<quint32>{0};
    // The draws give cells 1 and 2, so the two options stand diagonally: row 0 column 1 and row 1
    // column 0.
    QTest::newRow("two") << 2 << QVector<quint32>{0x3FFFFFFFu, 0x55555555u, 0x7FFFFFFFu};
    QTest::newRow("one") << 1 << QVector<quint32>{0};
    QTest::newRow("six, only four kept") << 6 << QVector<quint32>{0};
}

// Works out the expected cells with cellOrder() and then looks for each option's row in the real
// grid layout, so both the numbers from cellOf() and the places on screen are checked.
void TestExamParts::grid()
{
    QFETCH(int, options);
    QFETCH(QVector<quint32>, draws);
    // The expected texts below begin with U+200F, the right-to-left mark, so the language has to
    // be in place before the question is built.
    const InterfaceLanguage farsi(QStringLiteral("Farsi"));
    QVERIFY(farsi.loaded);
    // The widget gets a sequence of its own that starts at the first value again. Sharing one
    // would leave the counter wherever this call stopped.
    const std::array<int, 4> cells = WQuestion::cellOrder(sequence(draws));
    WQuestion q(7, question(options), m_dir.path(), nullptr, sequence(draws));
    QCOMPARE(q.objectName(), QStringLiteral("question"));
    QCOMPARE(q.id().toHex(), QByteArray("00112233445566778899aabb"));
    // The number and the text lie between U+2068 and U+2069, an isolate that takes its direction
    // from its own first strong character, while the mark in front sets the direction of the line.
    QCOMPARE(q.textLabel()->text(), QStringLiteral("<div>\u200F\u20687. What is <i>x</i>?\u2069</div>"));

    auto *answers = q.findChild<QWidget *>(QStringLiteral("answers"));
    QVERIFY(answers);
    auto *grid = qobject_cast<QGridLayout *>(answers->layout());
    QVERIFY(grid);
    const int kept = qMin(options, 4);
    QCOMPARE(q.group()->buttons().size(), kept);
    QVERIFY(q.group()->exclusive());
    QSet<int> used;
    for (int k = 0; k < kept; ++k) {
        QAbstractButton *radio = q.group()->button(k);
        QVERIFY(radio);
        QCOMPARE(radio->width(), 20);
        QCOMPARE(q.cellOf(k), cells[k]);
        // The option's row sits in the grid cell its shuffled position names.
        const int index = grid->indexOf(radio->parentWidget());
        QVERIFY(index >= 0);
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Cells are numbered row by row in two columns: cell 3 is row 1, column 1, and cell 2 is
        // row 1, column 0.
        QCOMPARE(row, cells[k] / 2);
        QCOMPARE(column, cells[k] % 2);
        used.insert(cells[k]);
        auto *label = radio->parentWidget()->findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("<div>\u200F\u2068option %1\u2069</div>").arg(k));
        // The correct option's label alone carries this name. The overlay's style sheet uses it to
        // colour the right answers after a pass.
        QCOMPARE(label->objectName(), k == 0 ? QStringLiteral("answer") : QString());
    }
    // A set drops duplicates, so an equal size proves that no two options share a cell.
    QCOMPARE(used.size(), kept);
    QCOMPARE(grid->count(), kept);
}

// The exam runs in the interface's direction; an English question keeps its number in front
// and its question mark at its end, an English option its full stop, in Farsi too.
void TestExamParts::englishReadsAsWritten_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QChar>("mark");
    QTest::newRow("Farsi") << "Farsi" << QChar(0x200F);   // the line stays right to left
    QTest::newRow("English") << "English" << QChar(0x200E); // the line runs left to right
}

// Measures where the glyphs are laid out instead of comparing strings, because the string keeps
// the same logical order however the bidirectional algorithm arranges it on the line.
void TestExamParts::englishReadsAsWritten()
{
    QFETCH(QString, language);
    QFETCH(QChar, mark);
    const InterfaceLanguage table(language);
    QVERIFY(table.loaded);
    QJsonObject english = question(2);
    english.insert(QStringLiteral("desc"), QStringLiteral("Which one is <b>right</b>?"));
    english.insert(QStringLiteral("opts"), QJsonArray{QStringLiteral("Colour bars."), QStringLiteral("A tone.")});
    WQuestion q(3, english, m_dir.path());
    QList<QLabel *> labels{q.textLabel()};
    for (QAbstractButton *radio : q.group()->buttons())
        labels << radio->parentWidget()->findChild<QLabel *>();
    for (QLabel *label : labels) {
        QVERIFY(label);
        const QString text = richBlockText(label->text());
        QVERIFY2(text.startsWith(mark), qPrintable(text));
        int checked = 0;
        // Compares neighbours only where both are letters, digits or punctuation. Spaces and the
        // invisible direction marks are passed over, as their positions say nothing about reading
        // order.
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (!text.at(i).isLetterOrNumber() && !text.at(i).isPunct())
                continue;
            if (!text.at(i + 1).isLetterOrNumber() && !text.at(i + 1).isPunct())
                continue;
            QVERIFY2(richGlyphX(label->text(), label->font(), i) < richGlyphX(label->text(), label->font(), i + 1),
                     qPrintable(QStringLiteral("'%1' is not left of '%2' in %3").arg(text.at(i)).arg(text.at(i + 1)).arg(text)));
            ++checked;
        }
        // Guards against a loop that skipped everything. The shortest text, "A tone.", has exactly
        // four such pairs: t-o, o-n, n-e and e-full stop.
        QVERIFY(checked >= 4);
    }
}

void TestExamParts::correctOptionMoves()
{
    // With the system's generator the correct option lands in every cell sooner or later.
    QSet<int> cells;
    // Stops as soon as all four cells were seen. If the draws are even, the chance of missing one
    // in 400 tries is about 4 * 0.75^400, far too small to make the test fail by luck.
    for (int i = 0; i < 400 && cells.size() < 4; ++i)
        cells.insert(WQuestion(1, question(3), QString()).cellOf(0));
    QCOMPARE(cells.size(), 4);
}

void TestExamParts::answerAndClear()
{
    WQuestion q(1, question(4), QString());
    QCOMPARE(q.answer(), -1);
    q.group()->button(2)->click();
    QCOMPARE(q.answer(), 2);
    q.group()->button(0)->click();
    QCOMPARE(q.answer(), 0);
    QVERIFY(!q.group()->button(2)->isChecked());
    // An exclusive QButtonGroup does not let its checked button be unchecked, so clearing has to
    // get round that and leave the group exclusive again; both are checked below.
    q.clear();
    QCOMPARE(q.answer(), -1);
    for (QAbstractButton *button : q.group()->buttons())
        QVERIFY(!button->isChecked());
    // Still one answer at a time afterwards.
    QVERIFY(q.group()->exclusive());
    q.group()->button(1)->click();
    q.group()->button(3)->click();
    QCOMPARE(q.answer(), 3);
    QVERIFY(!q.group()->button(1)->isChecked());
}

void TestExamParts::optionTextChooses()
{
    WQuestion q(1, question(3), QString());
    q.resize(500, 300);
    q.show();
    QVERIFY(QTest::qWaitForWindowExposed(&q));
    auto labelOf = [&q](int k) { return q.group()->button(k)->parentWidget()->findChild<QLabel *>(); };
    QTest::mouseClick(labelOf(2), Qt::LeftButton);
    QCOMPARE(q.answer(), 2);
    QTest::mouseClick(labelOf(0), Qt::LeftButton);
    QCOMPARE(q.answer(), 0);
    // Other buttons and a release that left the label choose nothing.
    QTest::mouseClick(labelOf(1), Qt::RightButton);
    QCOMPARE(q.answer(), 0);
    // Press and release are sent apart so that the release can fall far outside the label, the
    // usual way to back out of a click.
    QTest::mousePress(labelOf(1), Qt::LeftButton);
    QTest::mouseRelease(labelOf(1), Qt::LeftButton, Qt::NoModifier, QPoint(-5000, -5000));
    QCOMPARE(q.answer(), 0);
}

void TestExamParts::picture_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("img");
    QTest::addColumn<int>("questionWidth");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("wide, room enough") << QString() << QStringLiteral("wide.png") << 600 << QSize(300, 100) << false;
    // The question is half as wide as the picture, so the picture has to shrink; the other
    // pictures fit at their natural width.
    QTest::newRow("wide, narrow question") << QString() << QStringLiteral("wide.png") << 150 << QSize(300, 100) << true;
    QTest::newRow("tall in data") << QStringLiteral("data") << QStringLiteral("tall.png") << 300 << QSize(50, 200)
                                  << false;
    QTest::newRow("missing") << QString() << QStringLiteral("none.png") << 300 << QSize(0, 0) << false;
    // The name exists but is a folder, so there is something at the path and still nothing to
    // load.
    QTest::newRow("not a picture") << QString() << QStringLiteral("data") << 300 << QSize(0, 0) << false;
    // Only files inside the picture folder are shown.
    QTest::newRow("up and out") << QStringLiteral("data") << QStringLiteral("../wide.png") << 300 << QSize(0, 0)
                                << false;
    // The file exists and can be read, so only the rule about the picture folder can keep it from
    // being shown.
    QTest::newRow("absolute") << QStringLiteral("data") << m_dir.filePath(QStringLiteral("wide.png")) << 300
                              << QSize(0, 0) << false;
}

void TestExamParts::picture()
{
    QFETCH(QString, folder);
    QFETCH(QString, img);
    QFETCH(int, questionWidth);
    QFETCH(QSize, natural);
    QFETCH(bool, shrunk);

    WQuestion q(1, question(2, img), QDir(m_dir.path()).filePath(folder));
    LImage *image = q.image();
    QVERIFY(image);
    QCOMPARE(image->objectName(), QStringLiteral("image"));
    QVERIFY(image->hasScaledContents());
    // The small minimum lets a layout make the label narrower than its pixmap, whose size would
    // otherwise hold the question open.
    QCOMPARE(image->minimumSize(), QSize(1, 1));
    QCOMPARE(QSize(image->pictureWidth(), image->pictureHeight()), natural);
    QCOMPARE(!image->pixmap(Qt::ReturnByValue).isNull(), natural.width() > 0);

    q.resize(questionWidth, 700);
    q.show();
    QVERIFY(QTest::qWaitForWindowExposed(&q));
    if (natural.width() > 0) {
        // Centred, never wider than the picture, and as high as its proportions say.
        QTRY_COMPARE(image->height(), image->width() * natural.height() / natural.width());
        // The maximum equals the height, so the layout cannot stretch the picture out of
        // proportion.
        QCOMPARE(image->maximumHeight(), image->height());
        QCOMPARE(image->width() < natural.width(), shrunk);
        QCOMPARE(image->geometry().center().x(), q.contentsRect().center().x());
    } else {
        // No proportions to keep; the question is still usable.
        q.group()->button(1)->click();
        QCOMPARE(q.answer(), 1);
    }
}

void TestExamParts::pictureResize_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("half") << QSize(300, 100) << 150 << 50;
    QTest::newRow("double") << QSize(300, 100) << 600 << 200;
    QTest::newRow("tall") << QSize(50, 200) << 40 << 160;
    // 100 * 100 / 300 is 33.3, and the integer division drops the fraction.
    QTest::newRow("rounds down") << QSize(300, 100) << 100 << 33;
}

void TestExamParts::pictureResize()
{
    QFETCH(QSize, natural);
    QFETCH(int, width);
    QFETCH(int, height);
    const QString path = m_dir.filePath(QStringLiteral("resize.png"));
    QImage picture(natural, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(path));
    QWidget parent;
    parent.resize(800, 800);
    auto *image = new LImage(m_dir.path(), QStringLiteral("resize.png"), &parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The height of 10 is there to be overruled: the label works out its own height from the width
    // and fixes both its limits to it.
    image->resize(width, 10);
    QCOMPARE(image->height(), height);
    QCOMPARE(image->minimumHeight(), height);
    QCOMPARE(image->maximumHeight(), height);
}

void TestExamParts::buttonClicks()
{
    BLoad button("Start Exam");
    button.resize(200, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &BLoad::Clicked);
    QVERIFY(!button.isBusy());
    QVERIFY(!button.spinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // Clicked comes with the release, not the press.
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);

    // The button is on screen at this point, which matters because isVisible() on the spinner is
    // false while its parent is hidden.
    button.Busy(true);
    QVERIFY(button.isBusy());
    QVERIFY(button.spinner()->isVisible());
    QVERIFY(button.spinner()->animating());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);

    button.Busy(false);
    QVERIFY(!button.spinner()->isVisible());
    QVERIFY(!button.spinner()->animating());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 3);

    // The spinner sits between two stretches, before the caption.
    QCOMPARE(button.layout()->contentsMargins(), QMargins(4, 4, 4, 7));
    QCOMPARE(button.layout()->spacing(), 6);
    // Index 0 and index 3 are the stretches that keep the spinner and the caption together in the
    // middle.
    QCOMPARE(button.layout()->indexOf(button.spinner()), 1);
    QCOMPARE(button.layout()->indexOf(button.caption()), 2);
    QCOMPARE(button.layout()->count(), 4);
}

// With the focus, the keys that press a button press it; a busy button stays unpressed.
void TestExamParts::buttonKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("clicks");
    QTest::newRow("space") << int(Qt::Key_Space) << false << 1;
    QTest::newRow("return") << int(Qt::Key_Return) << false << 1;
    QTest::newRow("enter") << int(Qt::Key_Enter) << false << 1;
    QTest::newRow("a letter") << int(Qt::Key_A) << false << 0;
    QTest::newRow("escape") << int(Qt::Key_Escape) << false << 0;
    QTest::newRow("space while busy") << int(Qt::Key_Space) << true << 0;
}

void TestExamParts::buttonKeys()
{
    QFETCH(int, key);
    QFETCH(bool, busy);
    QFETCH(int, clicks);
    BLoad button("Start Exam");
    QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(button.accessibleName(), button.caption()->text());
    QSignalSpy clicked(&button, &BLoad::Clicked);
    button.Busy(busy);
    // The button is not shown in this test; the key events go straight to the widget, so no window
    // needs the focus.
    QTest::keyClick(&button, Qt::Key(key));
    QCOMPARE(clicked.count(), clicks);
    // A key held down presses once.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    // The last constructor argument marks the event as an auto-repeat. It must add no click,
    // neither for the keys that press the button nor for the others.
    QCoreApplication::sendEvent(&button, &repeat);
    QCOMPARE(clicked.count(), clicks);
}

void TestExamParts::buttonCaptions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("English") << QStringLiteral("English") << QStringLiteral("Start exam") << QStringLiteral("End exam");
    QTest::newRow("Farsi") << QStringLiteral("Farsi") << QStringLiteral("شروع آزمون") << QStringLiteral("پایان آزمون");
}

void TestExamParts::buttonCaptions()
{
    QFETCH(QString, language);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translator);
    // A new button is made for each comparison, so its caption is looked up with the current table
    // installed.
    QCOMPARE(BLoad("Start Exam").caption()->text(), start);
    QCOMPARE(BLoad("End Exam").caption()->text(), end);
    QCoreApplication::removeTranslator(&translator);
    // Without a table the source text shows. It differs from the English table's "Start exam" in
    // one capital, so the English row cannot pass on an untranslated caption.
    QCOMPARE(BLoad("Start Exam").caption()->text(), QStringLiteral("Start Exam"));
}

QTEST_MAIN(TestExamParts)
#include "tst_examparts.moc"
