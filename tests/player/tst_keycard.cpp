// The card of keys and mouse actions: its texts in English and Farsi with the key names
// kept left to right, its direction, its fit in small and large media areas, and its ways
// of closing.
#include "player/MKeys.h"
#include "player/WHead.h"
#include "resources/Resources.h"
#include "widgets/UiContext.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTranslator>
#include <QtTest>

class TestKeyCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { corvantaInitResources(); }
    void cleanup() { UiContext::get().ltr = true; }
    void texts_data();
    void texts();
    void fits_data();
    void fits();
    void closes();
};

void TestKeyCard::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("space");
    QTest::addColumn<QString>("mute");
    QTest::addColumn<QString>("close");
    QTest::newRow("English") << "English" << true << "Keys and Mouse" << "Space" << "Mute or unmute" << "Close";
    QTest::newRow("Farsi") << "Farsi" << false << QStringLiteral("کلیدها و ماوس") << QStringLiteral("فاصله")
                           << QStringLiteral("قطع یا وصل صدا") << QStringLiteral("بستن");
}

void TestKeyCard::texts()
{
    QFETCH(QString, language);
    QFETCH(bool, ltr);
    QFETCH(QString, title);
    QFETCH(QString, space);
    QFETCH(QString, mute);
    QFETCH(QString, close);
    QTranslator table;
    QVERIFY(table.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&table);
    UiContext::get().ltr = ltr;
    QWidget area;
    area.resize(900, 600);
    auto *card = new MKeys(&area);
    QCoreApplication::removeTranslator(&table);
    QCOMPARE(card->layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
    QCOMPARE(card->title()->text(), title);
    // Readers present it as a dialog with the head line's name.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Dialog);
    QCOMPARE(iface->text(QAccessible::Name), title);
    QCOMPARE(card->closeButton()->text(), close);
    const QList<QLabel *> labels = card->labels();
    QCOMPARE(labels.size(), 2 * (MKeys::keyRows().size() + MKeys::mouseRows().size()));
    QCOMPARE(labels.at(0)->text(), space);
    for (QLabel *label : labels)
        QVERIFY(!label->text().trimmed().isEmpty());
    // The key named by letters keeps them in order in either direction: an isolate holds it.
    bool foundMute = false;
    for (int i = 0; i + 1 < labels.size(); i += 2) {
        if (labels.at(i + 1)->text() != mute)
            continue;
        foundMute = true;
        QCOMPARE(labels.at(i)->text(), QString(QChar(0x2066)) + QLatin1Char('M') + QChar(0x2069));
    }
    QVERIFY(foundMute);
    QCOMPARE(labels.at(2 * 7)->text(), QString(QChar(0x2066)) + QStringLiteral("PgUp / PgDn") + QChar(0x2069));
}

void TestKeyCard::fits_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("centred"); // vertically; there is room beside the title bar
    QTest::newRow("small window") << QSize(400, 250) << true << false;
    QTest::newRow("the first window") << QSize(548, 600) << true << false;
    QTest::newRow("full screen") << QSize(1920, 1080) << false << true;
}

void TestKeyCard::fits()
{
    QFETCH(QSize, area);
    QFETCH(bool, scrolls);
    QFETCH(bool, centred);
    QWidget parent;
    parent.resize(area);
    auto *card = new MKeys(&parent);
    parent.show();
    card->open();
    QVERIFY(card->isVisible());
    // Inside the area, and below the title bar, which lies above it and keeps its buttons.
    const QRect inside = parent.rect().adjusted(MKeys::margin, WHead::barHeight, -MKeys::margin, -MKeys::margin);
    QVERIFY2(inside.contains(card->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(card->x()).arg(card->y())
                                                               .arg(card->width()).arg(card->height())));
    QVERIFY(card->width() <= MKeys::cardWidth);
    QVERIFY(qAbs(card->geometry().center().x() - parent.rect().center().x()) <= 1);
    if (centred)
        QVERIFY(qAbs(card->geometry().center().y() - parent.rect().center().y()) <= 1);
    else
        QCOMPARE(card->y(), int(WHead::barHeight));
    QCOMPARE(card->scrollArea()->verticalScrollBar()->maximum() > 0, scrolls);
    // A resize of the area keeps it inside and clear of the title bar.
    parent.resize(area.width() / 2 + 60, area.height() / 2 + 60);
    card->place();
    QVERIFY(parent.rect().contains(card->geometry()));
    QVERIFY(card->y() >= WHead::barHeight);
}

void TestKeyCard::closes()
{
    QWidget parent;
    parent.resize(900, 600);
    auto *card = new MKeys(&parent);
    parent.show();
    QVERIFY(card->isHidden());
    card->toggle();
    QVERIFY(card->isVisible());
    card->toggle();
    QVERIFY(card->isHidden());
    card->open();
    card->closeButton()->click();
    QVERIFY(card->isHidden());
    // The card is part of the media area: it never takes the keyboard from the window.
    QCOMPARE(card->closeButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(card->scrollArea()->focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(TestKeyCard)
#include "tst_keycard.moc"
