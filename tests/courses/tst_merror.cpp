// The error overlay: every kind of its table and the edge cases of kinds outside it.
#include "common/LogCapture.h"
#include "courses/IconTable.h"
#include "courses/MError.h"
#include "store/Settings.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

class TestMError : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kinds_data();
    void kinds();
    void hideWithZero();
    void replacingKeepsNoStaleHelp();
    void buttonsSignal();
    void helpOpensAddress();
    void argumentsNotRefilled();
    void logged_data();
    void logged();
};

void TestMError::initTestCase()
{
    Settings::get().helpBase = QStringLiteral("help.test/en");
}

// Buttons as letters: R retry, D redownload, E exam, H help; "" = none.
void TestMError::kinds_data()
{
    // Each row is one call of Show and the card it must give. The address is compared only where a
    // help text is given.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("address");
    const QString base = QStringLiteral("https://help.test/en/player/help/");
    // An invisible left-to-right mark that the caller passes as part of the drive text. It must
    // come through unchanged, and a mismatch would not be visible in the printed strings.
    const QString lrm = QString(QChar(0x200E));
    // The one row with the warning icon. The "../" stays in the address as written and is not
    // resolved.
    QTest::newRow("1 new version") << 1 << 0 << QString() << "App UpNew." << true << "H" << "App DL"
                                   << base + "../#p1";
    QTest::newRow("4 audio") << 4 << 7 << QString() << "App Aduio 7." << false << "H" << "Err Help"
                             << base + "settings#aud-err";
    QTest::newRow("5 gate") << 5 << 0 << QString() << "App Exam." << false << "E" << QString() << QString();
    QTest::newRow("11 open") << 11 << 2 << QString() << "File Open 2." << false << "RH" << "Err Help"
                             << base + "errors#fopen";
    QTest::newRow("12 read") << 12 << 5 << QString() << "File Read 5." << false << "RH" << "Err Help"
                             << base + "errors#fread";
    QTest::newRow("13 write") << 13 << 28 << QString() << "File Write 28." << false << "RH" << "Err Help"
                              << base + "errors#fwrite";
    QTest::newRow("14 space") << 14 << 120 << "D:/" + lrm << "File Space D:/" + lrm + " < 120." << false << "RH"
                              << "Err Help" << base + "errors#fspace";
    QTest::newRow("15 no progress") << 15 << 0 << QString() << "DL Stalled." << false << "R" << QString()
                                    << QString();
    QTest::newRow("16 not the publisher's file") << 16 << 0 << QString() << "DL Unverified." << false << "R"
                                                 << QString() << QString();
    QTest::newRow("550 unsupported") << 550 << 0 << QString() << "App UpReq." << false << "H" << "App DL"
                                     << base + "../#p1";
    // Without any button the whole foot is hidden too.
    QTest::newRow("580 unknown file") << 580 << 0 << QString() << "DL Unknown." << false << "" << QString()
                                      << QString();
    QTest::newRow("581 newer app") << 581 << 0 << QString() << "DL UpReq." << false << "H" << "App DL"
                                   << base + "../#p1";
    QTest::newRow("582 incomplete") << 582 << 0 << QString() << "DL Incomplete." << false << "" << QString()
                                    << QString();
    // Play errors show the code with its sign turned: -2 gives "602-2", while the positive 3 of
    // the next row gives "600--3".
    QTest::newRow("602 play") << 602 << -2 << QString() << "App Play 602-2." << false << "RD" << QString()
                              << QString();
    QTest::newRow("600 play positive code") << 600 << 3 << QString() << "App Play 600--3." << false << "RD"
                                            << QString() << QString();
    // For play errors the caller's text is dropped, unlike for kind 9 below, where it becomes the
    // whole message.
    QTest::newRow("9999 play, text ignored") << 9999 << -11 << "ignored" << "App Play 9999-11." << false << "RD"
                                             << QString() << QString();
    QTest::newRow("503 unknown") << 503 << 0 << QString() << "Unknown Error 503-0." << false << "" << QString()
                                 << QString();
    QTest::newRow("9 with text") << 9 << 0 << "Something broke" << "Something broke" << false << "" << QString()
                                 << QString();
    // Kind and code are joined by a hyphen and the code keeps its sign, so -3 and 4 give "-3-4".
    QTest::newRow("negative kind") << -3 << 4 << QString() << "Unknown Error -3-4." << false << "" << QString()
                                   << QString();
}

void TestMError::kinds()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, warning);
    QFETCH(QString, buttons);
    QFETCH(QString, help);
    QFETCH(QString, address);

    QWidget area;
    area.resize(640, 360);
    MError overlay(&area);
    // Showing a parent also shows children that were not hidden explicitly, so the check that
    // follows proves the overlay hides itself. The parent must be shown in any case, as
    // isVisible() is false for a child of a hidden window.
    area.show();
    QVERIFY(overlay.isHidden());
    overlay.Show(kind, code, text);
    QVERIFY(overlay.isVisible());
    QCOMPARE(overlay.messageLabel()->text(), message);
    QCOMPARE(overlay.showsWarning(), warning);
    QCOMPARE(overlay.retryButton()->isVisible(), buttons.contains(QLatin1Char('R')));
    QCOMPARE(overlay.redownloadButton()->isVisible(), buttons.contains(QLatin1Char('D')));
    QCOMPARE(overlay.examButton()->isVisible(), buttons.contains(QLatin1Char('E')));
    QCOMPARE(overlay.helpButton()->isVisible(), buttons.contains(QLatin1Char('H')));
    // The foot goes with the buttons: visible as soon as one letter is given.
    QCOMPARE(overlay.foot()->isVisible(), !buttons.isEmpty());
    if (!help.isEmpty()) {
        QCOMPARE(overlay.helpButton()->text(), help);
        QCOMPARE(overlay.helpAddress(), address);
    }
}

// Starts from a card that is really showing, so that the hidden state at the end comes from kind 0
// and not from construction.
void TestMError::hideWithZero()
{
    QWidget area;
    MError overlay(&area);
    area.show();
    overlay.Show(11, 1);
    QVERIFY(overlay.isVisible());
    overlay.Show(0);
    QVERIFY(overlay.isHidden());
    // Kind 0 still sets the error icon first.
    QVERIFY(!overlay.showsWarning());
}

// One overlay serves card after card, so each Show has to take back what the earlier one turned
// on. Kind 14 brings retry and help, kind 5 only the exam button.
void TestMError::replacingKeepsNoStaleHelp()
{
    QWidget area;
    MError overlay(&area);
    area.show();
    overlay.Show(14, 10, QStringLiteral("/"));
    QVERIFY(overlay.helpButton()->isVisible());
    overlay.Show(5);
    QCOMPARE(overlay.messageLabel()->text(), QStringLiteral("App Exam."));
    QVERIFY(!overlay.helpButton()->isVisible());
    QVERIFY(!overlay.retryButton()->isVisible());
    QVERIFY(overlay.examButton()->isVisible());
    // The fragment of the earlier kind stays stored.
    QCOMPARE(overlay.helpAddress(), QStringLiteral("https://help.test/en/player/help/errors#fspace"));
    // The icon has to change both ways: kind 1 sets the warning, and 550, with the same button and
    // address, must clear it again.
    overlay.Show(1);
    QVERIFY(overlay.showsWarning());
    overlay.Show(550);
    QVERIFY(!overlay.showsWarning());
}

// Each button must send its own signal once and no other. The exam count is read again after the
// second card, so a click on retry or redownload that also sent exam would show up as 2.
void TestMError::buttonsSignal()
{
    QWidget area;
    MError overlay(&area);
    area.show();
    QSignalSpy retry(&overlay, &MError::retry);
    QSignalSpy redownload(&overlay, &MError::redownload);
    QSignalSpy exam(&overlay, &MError::exam);
    overlay.Show(5);
    overlay.examButton()->click();
    QCOMPARE(exam.count(), 1);
    // A play error, the sort of card that offers retry and redownload together.
    overlay.Show(601, -1);
    overlay.retryButton()->click();
    overlay.redownloadButton()->click();
    QCOMPARE(retry.count(), 1);
    QCOMPARE(redownload.count(), 1);
    QCOMPARE(exam.count(), 1);
}

void TestMError::helpOpensAddress()
{
    QList<QUrl> opened;
    // Takes the place of the real opener, so that no browser starts during the test.
    setExternalOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QWidget area;
    MError overlay(&area);
    area.show();
    overlay.Show(1);
    overlay.helpButton()->click();
    overlay.Show(12, 3);
    overlay.helpButton()->click();
    // Must come before the checks: a failing QCOMPARE returns at once, and the opener would be
    // left holding a reference to the destroyed list.
    setExternalOpener({});
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(0).toString(), QStringLiteral("https://help.test/en/player/help/../#p1"));
    QCOMPARE(opened.at(1).toString(), QStringLiteral("https://help.test/en/player/help/errors#fread"));
}

void TestMError::argumentsNotRefilled()
{
    // A drive text holding a placeholder stays as it is.
    QWidget area;
    MError overlay(&area);
    area.show();
    // If the text were filled in first and the code in a second pass, the "%2" from the text would
    // be replaced as well and the message would read "File Space 7:/ < 7.".
    overlay.Show(14, 7, QStringLiteral("%2:/"));
    QCOMPARE(overlay.messageLabel()->text(), QStringLiteral("File Space %2:/ < 7."));
}

// Each card shown is one line of the log with its kind, its code and what it says; the news
// of a new version is no failure, and hiding the card logs nothing.
void TestMError::logged_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // The expected message type as a number; -1 means that no line may be logged.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("line");
    QTest::newRow("file open") << 11 << 2 << QString() << int(QtWarningMsg) << "error card 11 (code 2): File Open 2.";
    // The log gives the code as passed, with its minus, while the message after it has the sign
    // turned.
    QTest::newRow("stage") << 602 << -1094995529 << QString() << int(QtWarningMsg)
                           << "error card 602 (code -1094995529): App Play 602-1094995529.";
    QTest::newRow("space") << 14 << 120 << "D:/" << int(QtWarningMsg) << "error card 14 (code 120): File Space D:/ < 120.";
    // The "%2" in the caller's text must reach the log untouched, just as it must reach the label.
    QTest::newRow("caller's text") << 2 << 0 << "gone %2" << int(QtWarningMsg) << "error card 2 (code 0): gone %2";
    QTest::newRow("server status") << 580 << 0 << QString() << int(QtWarningMsg) << "error card 580 (code 0): DL Unknown.";
    QTest::newRow("new version") << 1 << 0 << QString() << int(QtInfoMsg) << "error card 1 (code 0): App UpNew.";
    QTest::newRow("hidden") << 0 << 0 << QString() << -1 << QString();
}

void TestMError::logged()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, line);
    MError card;
    // Created after the card, so only what Show writes is captured. The rule switches on the info
    // level, which the line about a new version needs.
    LogCapture log(QStringLiteral("corvanta.app.info=true"));
    card.Show(kind, code, text);
    const QVector<LogCapture::Line> lines = log.of(QStringLiteral("corvanta.app"));
    // On failure the captured log is printed, to tell which line was not expected.
    if (type < 0) {
        QVERIFY2(lines.isEmpty(), qPrintable(log.all()));
        return;
    }
    // Exactly one line: a card logged twice fails as well as one not logged.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(int(lines[0].type), type);
    QCOMPARE(lines[0].text, line);
}

// Widgets need a full application object, so the variant without a GUI would not do here.
QTEST_MAIN(TestMError)
#include "tst_merror.moc"
