// The three interface fonts: they register under the names the style sheet asks for,
// carry the weights they claim, and draw Persian, Kurdish, Arabic and Latin text with
// their own glyphs (no fallback, no empty boxes); the bold face has the exam glyphs.

#include "resources/Resources.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>
#include <QtTest>

namespace {

// An unreadable path gives an empty array, and the QRawFont made from it is not valid, so the
// checks on the font fail instead of the read.
QByteArray readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// usWeightClass sits at offset 4 of the OS/2 table.
int os2Weight(const QRawFont &font)
{
    // The array is empty when the font has no such table. Six bytes are the least that hold a
    // two-byte value at offset 4. Font tables are big-endian: the bytes 02 BC read as 700.
    const QByteArray os2 = font.fontTable("OS/2");
    if (os2.size() < 6)
        return -1;
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(os2.constData()) + 4);
}

// The weight is a QFont::Weight value, not the number from the font's own table that os2Weight()
// returns.
QFont qzfont(int weight, int pixelSize = 20)
{
    QFont font(QStringLiteral("qzfont"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::NoFontMerging); // show what qzfont itself draws
    return font;
}

// Runs the text through Qt's full layout, which joins letters and forms ligatures;
// QRawFont::glyphIndexesForString() only maps characters to glyphs one by one. No width is set, so
// the single line takes the whole text. The result can hold several runs, each with the font that
// really draws it.
QList<QGlyphRun> shape(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

} // namespace

// The tests look at the fonts in two ways. QRawFont reads one file directly and shows what that
// file holds; QFont goes through the font database by family name, as the interface does, and so
// depends on the registration in initTestCase().
class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faces_data();
    void faces();
    void styles();
    void coverage_data();
    void coverage();
    void joining();
    void examGlyphs();
    void lineHeight();
    void sample();

private:
    // Maps each resource path to the id the font database gave it, so that faces() can ask which
    // families came from that very file.
    QMap<QString, int> ids;
};

void TestFonts::initTestCase()
{
    // The resources have to be registered first, otherwise the ":/font/" paths do not open.
    // addApplicationFont() returns -1 for a file it cannot load.
    corvantaInitResources();
    for (const char *path : {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QLatin1String(path));
        QVERIFY2(id >= 0, path);
        ids.insert(QLatin1String(path), id);
    }
}

// Regular and bold share one family and differ by weight alone, which is what lets a request for
// bold pick the second file. The weights here are those stored in the files.
void TestFonts::faces_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::newRow("regular") << ":/font/fn.ttf" << "qzfont" << 400;
    QTest::newRow("bold") << ":/font/fb.ttf" << "qzfont" << 700;
    QTest::newRow("thin") << ":/font/ft.ttf" << "Roboto" << 250;
}

void TestFonts::faces()
{
    QFETCH(QString, path);
    QFETCH(QString, family);
    QFETCH(int, weight);
    QVERIFY(QFontDatabase::applicationFontFamilies(ids.value(path)).contains(family));
    // The weight is read from the file itself, since the database could report a value it has
    // adjusted. The pixel size has no effect on it.
    const QRawFont raw(readResource(path), 16);
    QVERIFY(raw.isValid());
    QCOMPARE(os2Weight(raw), weight);
}

// Checks the database side: the weights here are on the scale of QFont, unlike those in faces().
void TestFonts::styles()
{
    const QFontDatabase db;
    QVERIFY(db.families().contains("qzfont"));
    const QStringList styles = db.styles("qzfont");
    QVERIFY2(styles.contains("Regular") && styles.contains("Bold"), qPrintable(styles.join(',')));
    QCOMPARE(db.weight("qzfont", "Regular"), int(QFont::Normal));
    QCOMPARE(db.weight("qzfont", "Bold"), int(QFont::Bold));
    QVERIFY(db.styles("Roboto").contains("Thin"));
    // The style sheet asks by family name; both weights resolve to qzfont itself.
    for (int weight : {int(QFont::Normal), int(QFont::Bold)}) {
        // QFont only repeats what was asked for; QFontInfo tells which font was matched, so a
        // silent substitute shows up here.
        const QFontInfo info(qzfont(weight));
        QCOMPARE(info.family(), QStringLiteral("qzfont"));
        QCOMPARE(info.bold(), weight == QFont::Bold);
    }
}

// Each sample becomes two rows, such as "kurdish regular" and "kurdish bold". coverage() picks the
// face by the end of the row's name, so the suffix must stay.
void TestFonts::coverage_data()
{
    QTest::addColumn<QString>("text");
    const QList<QPair<const char *, QString>> samples = {
        {"persian", QStringLiteral("سلام دنیا")},
        {"persian letters", QStringLiteral("پچژگکیۀ‌آ")},
        {"persian digits", QStringLiteral("۰۱۲۳۴۵۶۷۸۹")},
        {"kurdish", QStringLiteral("ڕێکخستنەکان ڵ ۆ ڤ ھ")},
        {"arabic", QStringLiteral("مرحبا بالعالم ة ي ك ى إ")},
        {"arabic punctuation", QStringLiteral("«»،؛؟")},
        {"latin", QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789")},
        {"latin accents", QStringLiteral("Café déjà vu, Ærø, Łódź, Ş")},
        {"symbols", QStringLiteral("%/:-()[]<>&@#+=?!\"'…–—")},
    };
    for (const auto &sample : samples) {
        QTest::newRow(QByteArray(sample.first).append(" regular").constData()) << sample.second;
        QTest::newRow(QByteArray(sample.first).append(" bold").constData()) << sample.second;
    }
}

// Checks the characters twice: first that the file maps each one, which names the missing
// character in the message, then that the shaped text has no empty box, since shaping may swap in
// other glyphs.
void TestFonts::coverage()
{
    QFETCH(QString, text);
    const bool bold = QByteArray(QTest::currentDataTag()).endsWith("bold");
    const QRawFont raw(readResource(bold ? ":/font/fb.ttf" : ":/font/fn.ttf"), 20);
    // Going through the text by QChar is enough because the samples hold no character above
    // U+FFFF, which would be split in two.
    for (const QChar ch : text) {
        if (ch == QChar(0x200C))
            continue; // joiner: shaped, not drawn
        // The code is padded to four hexadecimal digits, so a missing keheh is reported as U+06a9.
        QVERIFY2(raw.supportsCharacter(ch), qPrintable(QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QChar('0'))));
    }
    const QList<QGlyphRun> runs = shape(text, qzfont(bold ? QFont::Bold : QFont::Normal));
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs) {
        // With font merging off, a missing character comes out as glyph 0 and not in another font,
        // so both checks are needed to rule out a substitute and a box.
        QCOMPARE(run.rawFont().familyName(), QStringLiteral("qzfont"));
        for (quint32 glyph : run.glyphIndexes())
            QVERIFY2(glyph != 0, "a character drawn as the empty box");
    }
}

// The letters join: seen is drawn differently alone and at the start of a word.
void TestFonts::joining()
{
    // Text that gives no run returns an empty list, so the size checks below fail cleanly and
    // first() is not called on nothing.
    const auto firstGlyphs = [](const QString &text) {
        const QList<QGlyphRun> runs = shape(text, qzfont(QFont::Normal));
        return runs.isEmpty() ? QVector<quint32>() : runs.first().glyphIndexes();
    };
    const QVector<quint32> alone = firstGlyphs(QStringLiteral("س"));
    const QVector<quint32> word = firstGlyphs(QStringLiteral("سبد"));
    QCOMPARE(alone.size(), 1);
    QCOMPARE(word.size(), 3);
    // Three letters give three glyphs, and none of them may be the stand-alone seen; if it were
    // there, the letters would be drawn side by side without joining.
    QVERIFY(!word.contains(alone.first()));
    // Farsi's lam-alef ligature: two letters, one glyph.
    QCOMPARE(firstGlyphs(QStringLiteral("لا")).size(), 1);
}

// The five pictures sit at U+E000 to U+E004, in the private use area of Unicode, so no other font
// can be expected to have them. They are measured against the digit 0 because they stand in line
// with text.
void TestFonts::examGlyphs()
{
    const QRawFont bold(readResource(":/font/fb.ttf"), 30);
    const QRectF digit = bold.pathForGlyph(bold.glyphIndexesForString("0").value(0)).boundingRect();
    QSet<QString> shapes;
    for (ushort code = 0xE000; code <= 0xE004; ++code) {
        const QString text(QChar{code});
        QVERIFY(bold.supportsCharacter(QChar(code)));
        const QVector<quint32> glyphs = bold.glyphIndexesForString(text);
        QCOMPARE(glyphs.size(), 1);
        QVERIFY(glyphs.first() != 0);
        const QPainterPath path = bold.pathForGlyph(glyphs.first());
        QVERIFY(!path.isEmpty());
        // about as tall as a digit, sitting on the line
        const QRectF box = path.boundingRect();
        // For a digit 20 units high the picture must be between 18 and 32 high, and its lower edge
        // may be up to 5 away from that of the digit.
        QVERIFY2(box.height() > digit.height() * 0.9 && box.height() < digit.height() * 1.6,
                 qPrintable(QStringLiteral("%1 %2").arg(box.height()).arg(digit.height())));
        QVERIFY(qAbs(box.bottom() - digit.bottom()) < digit.height() * 0.25);
        // The advance is wider than the drawing, which keeps a gap to the next character.
        QVERIFY(bold.advancesForGlyphIndexes(glyphs).first().x() > box.width());
        // five different pictures
        QString key;
        // Takes about 16 points of the outline as a fingerprint: 50 elements give a step of 3 and
        // 17 points. qMax() keeps the step at 1 for outlines of fewer than 16 elements, where the
        // division gives 0 and the loop would not end.
        for (int i = 0; i < path.elementCount(); i += qMax(1, path.elementCount() / 16))
            key += QStringLiteral("%1,%2;").arg(qRound(path.elementAt(i).x)).arg(qRound(path.elementAt(i).y));
        shapes.insert(key + QString::number(path.elementCount()));
    }
    // Equal fingerprints collapse in the set, so two codes drawn with the same picture would leave
    // fewer than five.
    QCOMPARE(shapes.size(), 5);
    // Bold text finds them without falling back to another font.
    const QList<QGlyphRun> runs = shape(QStringLiteral("\uE004 گذرانده شده"), qzfont(QFont::Bold));
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs) {
        QCOMPARE(run.rawFont().familyName(), QStringLiteral("qzfont"));
        QVERIFY(!run.glyphIndexes().contains(0));
    }
}

// Interface lines: a 14-pixel label must not be twice as tall as its text.
void TestFonts::lineHeight()
{
    // Both weights are checked, as labels of either kind share the same rows.
    for (int weight : {int(QFont::Normal), int(QFont::Bold)}) {
        const QFontMetrics metrics(qzfont(weight, 14));
        QVERIFY2(metrics.height() <= 24, qPrintable(QString::number(metrics.height())));
        // and tall enough for Persian letters with their dots and marks
        const QRect ink = metrics.boundingRect(QStringLiteral("گِژ پُ"));
        // The ink of letters with marks above and below may pass the line height by 4 pixels at
        // the most, otherwise neighbouring lines would run into each other.
        QVERIFY(ink.height() <= metrics.height() + 4);
    }
}

// Draws a Persian and Latin sample; with CORVANTA_FONT_SAMPLE set it is saved there for
// a look by eye.
void TestFonts::sample()
{
    struct Line
    {
        QFont font;
        Qt::Alignment align;
        QString text;
    };
    QFont thin(QStringLiteral("Roboto"));
    thin.setPixelSize(28);
    thin.setWeight(QFont::Thin);
    const QList<Line> lines = {
        {qzfont(QFont::Normal, 28), Qt::AlignRight, QStringLiteral("سلام دنیا — فهرست دوره‌ها")},
        {qzfont(QFont::Bold, 28), Qt::AlignLeft, QStringLiteral("Courses List 0123 \uE000\uE001\uE002\uE003\uE004")},
        {qzfont(QFont::Normal, 20), Qt::AlignRight, QStringLiteral("کوردی: ڕێکخستنەکانی دەنگ — عربي: إعدادات الصوت")},
        {qzfont(QFont::Bold, 14), Qt::AlignRight,
         QStringLiteral("\u200F\uE001 پیش نیاز مطالب بعدی     \uE002 حداقل درصد صحیح: 60     \uE000 مدت آزمون: 20 دقیقه")},
        {qzfont(QFont::Normal, 14), Qt::AlignLeft, QStringLiteral("Continue Playback On Video Start · Free up at least 120 MB")},
        {thin, Qt::AlignLeft, QStringLiteral("Roboto Thin 5.3.3.33")},
    };
    // Each line gets a band 40 pixels high, with 5 spare at the top and bottom: six lines make
    // 250, and the last band ends at 5 + 40 * 5 + 40 = 245.
    QImage image(640, 40 * lines.size() + 10, QImage::Format_RGB32);
    image.fill(QColor("#222"));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    for (int i = 0; i < lines.size(); ++i) {
        painter.setFont(lines[i].font);
        painter.drawText(QRect(10, 5 + 40 * i, 620, 40), lines[i].align | Qt::AlignVCenter, lines[i].text);
    }
    // The painter has to finish before the image is read and saved.
    painter.end();

    // Counts the pixels brighter than 128. The background has a grey value of 34, so only the
    // white text adds to the count, and an image with hardly any text drawn stays under the limit.
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 128;
    QVERIFY(lit > 3000);
    // Without the variable nothing is written, and the test rests on the pixel count alone.
    const QString out = qEnvironmentVariable("CORVANTA_FONT_SAMPLE");
    if (!out.isEmpty())
        QVERIFY(image.save(out));
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
