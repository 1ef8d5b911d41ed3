// The application style sheet: 74 rules, in order, without separators, with the skin
// colours inserted where the rules take them; and the focus rules installed after it, which
// draw the keyboard focus in the accent colour.
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include "app/Startup.h"
#include "exams/BLoad.h"
#include "resources/BuildSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Splits after each closing brace; every rule has exactly one block.
QStringList rulesOf(const QString &sheet)
{
    // A rule is whatever lies between the end of the previous one and its closing brace, so "A
    // {x}B {y}" gives "A {x}" and "B {y}". Nothing is trimmed: a space or line break between two
    // rules stays at the front of the second, where wellFormed() can find it.
    QStringList rules;
    int start = 0;
    for (int i = 0; i < sheet.size(); ++i) {
        if (sheet.at(i) == QLatin1Char('}')) {
            rules << sheet.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    // Text after the last brace becomes an entry of its own instead of being dropped, so an
    // unclosed final rule still shows up in the count and in the brace check.
    if (start < sheet.size())
        rules << sheet.mid(start);
    return rules;
}

} // namespace

// Checks the sheet twice over: wellFormed() and rules() read it as plain text, while
// focusVisible() and applies() install it on the application and look at real widgets. The
// installed sheet is shared by the whole process, so both of those end by setting an empty one.
class TestStyleSheet : public QObject {
    Q_OBJECT

private slots:
    void wellFormed()
    {
        const QStringList rules = rulesOf(Startup::styleSheet());
        QCOMPARE(rules.size(), 74);
        for (const QString &rule : rules) {
            // A missing closing brace merges two rules into one piece: "A {x B {y}" has two
            // opening braces and fails here. Each piece holds at least one character, so at(0)
            // below is valid.
            QCOMPARE(rule.count(QLatin1Char('{')), 1);
            QVERIFY2(!rule.at(0).isSpace(), qPrintable(rule));
            QVERIFY2(!rule.contains(QLatin1Char('`')) && !rule.contains(QLatin1Char('"')), qPrintable(rule));
        }
    }

    void rules_data()
    {
        // Numbers count from 1 in sheet order, so inserting or removing a rule shifts each later
        // row as well as the total in wellFormed().
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("rule");
        const QString accent = QString::fromLatin1(Build::accentColor);
        const QString text = QString::fromLatin1(Build::textColor);
        QTest::newRow("1") << 1 << "Win {background: #000; border: 0px}";
        QTest::newRow("2 side") << 2 << QStringLiteral("WSide {background: %1}").arg(Build::sideColor);
        QTest::newRow("3 accent") << 3 << QStringLiteral("#SHead {background: %1}").arg(accent);
        QTest::newRow("6 text") << 6 << QStringLiteral("QLabel, QPushButton, QCheckBox, QRadioButton {color: %1; font-family: qzfont; font-size: 14px; padding: 0; border: none; outline: none; margin: 0}").arg(text);
        QTest::newRow("7 two inserts") << 7 << QStringLiteral("QCheckBox::indicator {border: 2px solid %1; border-radius: 3px; background-color: #EEE; width: 10px; height: 10px; margin-left: 2px}").arg(text);
        QTest::newRow("11") << 11 << QStringLiteral("QRadioButton::indicator::checked {background-color: %1}").arg(accent);
        QTest::newRow("21") << 21 << "QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; height: 12px}";
        QTest::newRow("38 gradient") << 38 << QStringLiteral("QSlider::handle {width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2)}").arg(Build::handleColorStart, Build::handleColorEnd);
        QTest::newRow("42") << 42 << "QDialog > #btns {background: #000; padding-top: 1px;}";
        QTest::newRow("47") << 47 << QStringLiteral("QListWidget:item:selected {background: %1}").arg(accent);
        QTest::newRow("62 submit") << 62 << QStringLiteral("#submit {border-radius:5px; background: %1}").arg(Build::submitColor);
        QTest::newRow("64 muted") << 64 << QStringLiteral("#reset {background: %1; font-weight: bold; color: #FFF; border-radius: 5px; padding-top: 3px; padding-bottom: 6px; margin-top:15px}").arg(Build::mutedColor);
        QTest::newRow("67 heading") << 67 << QStringLiteral("#sect {border-bottom: 1px solid #777; font-size: 16px; font-weight:bold; margin-bottom: 5px; color: %1}").arg(Build::headingColor);
        QTest::newRow("74 last") << 74 << "WSegment > #head > #name {font-size: 15px; font-weight: bold}";
    }

    void rules()
    {
        QFETCH(int, number);
        QFETCH(QString, rule);
        // value() gives an empty string for a number past the end, so a sheet that is too short
        // fails the comparison instead of stopping on an index assertion.
        QCOMPARE(rulesOf(Startup::styleSheet()).value(number - 1), rule);
    }

    // A focused control shows an accent frame it does not show without the focus, and keeps
    // its size: nothing around it moves.
    void focusVisible_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"push button", "check box", "radio button", "combo box", "exam button"})
            QTest::newRow(kind) << kind;
    }

    void focusVisible()
    {
        QFETCH(QString, kind);
        // The focus rules are appended last because, between selectors of equal weight, the later
        // rule wins.
        qApp->setStyleSheet(Startup::styleSheet() + Startup::focusStyleSheet());
        QWidget window;
        window.resize(300, 160);
        auto *column = new QVBoxLayout(&window);
        // A second control to hold the focus while the tested one is measured without it.
        auto *before = new QPushButton(QStringLiteral("Before"));
        before->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(before);
        QWidget *control = nullptr;
        if (kind == QLatin1String("push button"))
            control = new QPushButton(QStringLiteral("Retry"));
        else if (kind == QLatin1String("check box"))
            control = new QCheckBox(QStringLiteral("Mono Audio"));
        else if (kind == QLatin1String("radio button"))
            control = new QRadioButton(QStringLiteral("High"));
        else if (kind == QLatin1String("combo box"))
            control = new QComboBox;
        else
            control = new BLoad("Start Exam");
        if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->addItems({QStringLiteral("English"), QStringLiteral("Farsi")});
        column->addWidget(control);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        // A widget has the keyboard focus only while its window is active, so the hasFocus() waits
        // below depend on this one.
        QTRY_VERIFY(window.isActiveWindow());
        const QColor accent(QString::fromLatin1(Build::accentColor));
        // Renders the control afresh on each call and counts pixels within 15 of the accent in
        // each channel: an accent red of 100 accepts 85 to 115. The tolerance lets slightly
        // blended edge pixels count.
        auto accentPixels = [&] {
            const QImage image = control->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += qAbs(c.red() - accent.red()) < 16 && qAbs(c.green() - accent.green()) < 16
                         && qAbs(c.blue() - accent.blue()) < 16;
                }
            return n;
        };
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        const QSize size = control->size();
        const int unfocused = accentPixels();
        // The Tab reason makes this a keyboard focus change, the case the focus rules are for.
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        const int focused = accentPixels();
        // The margin keeps a few stray pixels from passing as a frame: with 5 unfocused, 25 still
        // fails and 26 passes.
        QVERIFY2(focused > unfocused + 20, qPrintable(QStringLiteral("%1 -> %2").arg(unfocused).arg(focused)));
        QCOMPARE(control->size(), size);
        qApp->setStyleSheet(QString());
    }

    // The toolkit takes the sheet: a "#time" label gets the text colour.
    void applies()
    {
        qApp->setStyleSheet(Startup::styleSheet());
        QLabel label(QStringLiteral("12:00"));
        label.setObjectName(QStringLiteral("time"));
        // The label is never shown, and a style sheet takes effect when a widget is polished, so
        // this forces it. The object name has to be set before, as the "#time" selector matches on
        // it.
        label.ensurePolished();
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(QString::fromLatin1(Build::textColor)));
        // The general QLabel rule asks for 14px, so 11 shows that the more specific "#time"
        // selector won.
        QCOMPARE(label.font().pixelSize(), 11);
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
