// The exam and text overlays in the media area, connected as the main window connects
// them: their place in the stack, their size, the picture folder and the items shown.
#include "ExamFixture.h"

#include "courses/CourseDoc.h"
#include "exams/BLoad.h"
#include "exams/ExamHost.h"
#include "exams/MExam.h"
#include "exams/MText.h"
#include "exams/Overlays.h"
#include "exams/WQuestion.h"
#include "exams/LImage.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "widgets/BButton.h"
#include "resources/Resources.h"
#include "store/Settings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

// Builds a real main window for each test, installs the exam and text overlays in it, and checks
// them from outside through geometry, visibility and scroll positions. The order is the same
// throughout: build() the window, install the overlays, show it and wait until it is exposed, then
// pass items in with showExam() or showText(). Positions are mapped into the main window before
// they are compared, because the overlays' contents scroll while the title bar, clock and side
// toggle float over them. RecordingHost and WheelCounter stand at the two ways out of an overlay,
// requests to the program and unused wheel events.
class TestOverlays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void placeAndSize();
    void itemsReachTheOverlays();
    void wheelStaysInOverlay_data();
    void wheelStaysInOverlay();
    void endClearsFloatingControls();
    void topClearsTitleBar_data();
    void topClearsTitleBar();
    void floatingControlsNeverCover_data();
    void floatingControlsNeverCover();
    void hostTakesCheckAndResults();
};

// Records what the exam overlay asks of the program.
class RecordingHost : public ExamHost
{
public:
    QList<QByteArray> checks;
    QList<QObject *> contexts;
    // The callbacks are kept and not called, so the test decides when the host answers and can
    // look at the exam while it is still waiting.
    QList<CheckDone> answers;
    QList<QPair<WExam *, QByteArray>> results;
    QList<WExam *> ended;
    // The three lists grow together, so the same index in each belongs to one request.
    void StartCheck(const QByteArray &payload, QObject *context, CheckDone done) override
    {
        checks.append(payload);
        contexts.append(context);
        answers.append(std::move(done));
    }
    void ExamDone(WExam *exam, const QByteArray &message) override { results.append({exam, message}); }
    void AttemptEnded(WExam *exam) override
    {
        // The result was handed over first, and the attempt is over.
        QVERIFY(!exam->active);
        // A failed check above returns from this method before the append, so the comparison of
        // this list at the end of the test fails as well.
        ended.append(exam);
    }
};

// Counts the wheel events that reach the media area itself.
class WheelCounter : public QObject
{
public:
    int wheels = 0;
    // Installed on the main window, this sees a wheel event only when the overlay and its children
    // let it travel up. Returning false lets the event carry on as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            ++wheels;
        return false;
    }
};

// One step is 120 units of angle, so -3 gives -360, three notches downwards; positive steps turn
// towards the top.
static void turnWheel(QWidget *target, int steps)
{
    const QPoint at = target->rect().center();
    // The pixel delta is left empty, so the widgets scroll by the angle, as with an ordinary mouse
    // wheel.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As from the window system: only such wheel events travel on to the parents (sendEvent
    // would clear the mark).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

void TestOverlays::initTestCase()
{
    corvantaInitResources();
    // Written once, before the first WMain is built, and left alone by the tests below, so all of
    // them run with the same values.
    Settings::get().vgpu = false;
    Settings::get().vquality = 1;
}

// Both overlays are direct children of the main window, start hidden and follow its size even
// while hidden.
void TestOverlays::placeAndSize()
{
    WMain main;
    main.resize(960, 540);
    main.build();
    const Overlays overlays = installOverlays(&main);
    QVERIFY(overlays.exam && overlays.text);
    QCOMPARE(main.overlay(WMain::Exam), overlays.exam);
    QCOMPARE(main.overlay(WMain::Text), overlays.text);
    QCOMPARE(overlays.exam->parentWidget(), &main);
    QCOMPARE(overlays.text->parentWidget(), &main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(!overlays.exam->isVisible());
    QVERIFY(!overlays.text->isVisible());
    // The text overlay lies above the exam overlay.
    const QObjectList children = main.children();
    // Among siblings, a later child is drawn above an earlier one, so the order in the list of
    // children is the stacking order.
    QVERIFY(children.indexOf(overlays.exam) < children.indexOf(overlays.text));

    main.resize(800, 450);
    // The resize may arrive through the event loop, so this waits for it. By then the text overlay
    // must have the new size too, without a further wait.
    QTRY_COMPARE(overlays.exam->geometry(), QRect(0, 0, 800, 450));
    QCOMPARE(overlays.text->geometry(), QRect(0, 0, 800, 450));
}

void TestOverlays::itemsReachTheOverlays()
{
    QTemporaryDir course;
    QVERIFY(course.isValid());
    const QString pictures = Doc::pictureFolder(course.path());
    // Saving a picture does not create its folder, so the whole path is made first.
    QVERIFY(QDir().mkpath(pictures));
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QVERIFY(image.save(QDir(pictures).filePath(QStringLiteral("q.png"))));

    WMain main;
    main.resize(960, 540);
    main.build();
    const Overlays overlays = installOverlays(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A course opens: the media area passes its picture folder on.
    main.prepare(QString(), pictures);
    QCOMPARE(overlays.exam->folder(), pictures);

    QJsonObject element = examElement(ExamShape{2, 50, 10, 0, 0, 0, {}});
    QJsonArray items = element.value(QStringLiteral("items")).toArray();
    QJsonObject first = items.at(0).toObject();
    first.insert(QStringLiteral("img"), QStringLiteral("q.png"));
    // toArray() and toObject() return copies, so the changed question has to be put back into the
    // array and the array back into the element; otherwise the picture would be missing from the
    // exam.
    items.replace(0, first);
    element.insert(QStringLiteral("items"), items);
    WExam exam(1, element, nullptr, nullptr, false, nullptr);
    main.showExam(&exam);
    QVERIFY(overlays.exam->isVisible());
    QVERIFY(!overlays.text->isVisible());
    QCOMPARE(overlays.exam->current(), &exam);
    // 120 is the width of the q.png saved above, which shows that the bare file name was looked up
    // in the folder passed on by prepare().
    QCOMPARE(overlays.exam->questions().at(0)->image()->pictureWidth(), 120);
    QVERIFY(overlays.exam->startButton()->isVisible());
    // The clock floats in the corner of the overlay's size, given while it was hidden.
    QCOMPARE(overlays.exam->clockLabel()->pos(), QPoint(18, 540 - 47));
    main.resize(700, 400);
    // The clock keeps 18 pixels from the left and its top 47 above the lower edge: at a height of
    // 400 that is y 353, after 493 at 540.
    QTRY_COMPARE(overlays.exam->clockLabel()->pos(), QPoint(18, 400 - 47));

    const QJsonObject page{{QStringLiteral("_id"), QStringLiteral("00000000000000000000aa01")},
                           {QStringLiteral("type"), QStringLiteral("txt")},
                           {QStringLiteral("name"), QStringLiteral("Page")},
                           {QStringLiteral("stat"), 1},
                           {QStringLiteral("text"), QStringLiteral("<p>x</p><img src='/img/q.png'>")}};
    // The row gets the course folder itself, not the picture folder, and works out the address of
    // /img/q.png from it.
    WText text(2, page, nullptr, nullptr, course.path(), nullptr);
    main.showText(&text);
    QVERIFY(overlays.text->isVisible());
    // Showing one overlay hides the other, so an exam and a text are not on screen together.
    QVERIFY(!overlays.exam->isVisible());
    QCOMPARE(overlays.text->pictures().size(), 1);
    QCOMPARE(overlays.text->pictures().at(0).format.intProperty(MText::naturalWidthProperty), 120);

    // Back to the exam: the same content, nothing rebuilt.
    QWidget *content = overlays.exam->content();
    main.showExam(&exam);
    QVERIFY(overlays.exam->isVisible());
    // The pointer is compared and not just the look: a rebuilt page would be a different widget,
    // and what the user had entered in the old one would be gone.
    QCOMPARE(overlays.exam->content(), content);
    main.hideAll();
    QVERIFY(!overlays.exam->isVisible());
    QVERIFY(!overlays.text->isVisible());
}

// The length is the first value of the exam's shape or the number of paragraphs in the text, and
// negative steps turn downwards.
void TestOverlays::wheelStaysInOverlay_data()
{
    QTest::addColumn<bool>("exam");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("steps");
    // Short content cannot scroll at all; long content is turned past its end, or past its
    // top where it starts.
    QTest::newRow("short exam") << true << 1 << -3;
    QTest::newRow("long exam, down") << true << 30 << -3;
    // The content starts at its top, so every turn upwards is surplus from the first one on.
    QTest::newRow("long exam, up") << true << 30 << 3;
    QTest::newRow("short text") << false << 1 << -3;
    QTest::newRow("long text, down") << false << 300 << -3;
    QTest::newRow("long text, up") << false << 300 << 3;
}

void TestOverlays::wheelStaysInOverlay()
{
    QFETCH(bool, exam);
    QFETCH(int, length);
    QFETCH(int, steps);
    WMain main;
    main.resize(800, 450);
    main.build();
    const Overlays overlays = installOverlays(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    WheelCounter counter;
    // The overlays are children of the main window, so this is where a wheel event would arrive if
    // an overlay did not keep it.
    main.installEventFilter(&counter);

    auto row = examRow(ExamShape{length, 50, 0, 0, 0, 0, {}});
    const QJsonObject page{{QStringLiteral("_id"), QStringLiteral("00000000000000000000aa01")},
                           {QStringLiteral("type"), QStringLiteral("txt")},
                           {QStringLiteral("name"), QStringLiteral("Page")},
                           {QStringLiteral("stat"), 1},
                           {QStringLiteral("text"), QStringLiteral("<p>line</p>").repeated(length)}};
    WText text(2, page, nullptr, nullptr, QString(), nullptr);
    QAbstractScrollArea *area = nullptr;
    if (exam) {
        main.showExam(row.get());
        // The long content and the end button belong to a started exam, so the start button's
        // signal is sent before anything is measured.
        emit overlays.exam->startButton()->Clicked();
        QVERIFY(overlays.exam->endButton()->isVisible());
        area = overlays.exam;
    } else {
        main.showText(&text);
        area = overlays.text;
    }
    QVERIFY(area->isVisible());
    // Lets the pending layout finish, so that the scroll range checked next belongs to the new
    // content.
    QCoreApplication::processEvents();
    // Confirms the premise of each row: length 1 leaves nothing to scroll, while 30 and 300 do.
    QCOMPARE(area->verticalScrollBar()->maximum() > 0, length > 1);

    // To the far end (a turn scrolls a page at most), then on: both the scrolling and the
    // surplus stay in the overlay.
    QScrollBar *bar = area->verticalScrollBar();
    // Content that cannot scroll has its minimum and maximum at the same value, so the loop below
    // is skipped for it, as it is for the rows that start at the top and turn upwards.
    const int end = steps < 0 ? bar->maximum() : bar->minimum();
    // The limit of 100 turns ends the loop if the bar stops moving, and the comparison after it
    // then reports where it stopped.
    for (int turn = 0; turn < 100 && bar->value() != end; ++turn)
        turnWheel(area->viewport(), steps);
    QCOMPARE(bar->value(), end);
    // With the bar at its end the area has no use for these turns, which is when a scroll area
    // would normally pass them on to its parent.
    turnWheel(area->viewport(), steps);
    turnWheel(area->viewport(), steps);
    // A wheel over a control inside the exam goes the same way.
    if (exam)
        turnWheel(overlays.exam->endButton(), steps);
    // Covers the whole test, including the turns that did scroll: none of them may reach the media
    // area.
    QCOMPARE(counter.wheels, 0);
}

// At the very bottom of a long exam the end button must be fully in view, clear of the clock and
// above the side toggle.
void TestOverlays::endClearsFloatingControls()
{
    WMain main;
    main.resize(800, 450);
    main.build();
    const Overlays overlays = installOverlays(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto row = examRow(ExamShape{12, 50, 10, 0, 0, 0, {}});
    main.showExam(row.get());
    emit overlays.exam->startButton()->Clicked();
    QLabel *clock = overlays.exam->clockLabel();
    QVERIFY(clock->isVisible());
    QScrollBar *bar = overlays.exam->verticalScrollBar();
    // The scroll range appears once the started exam has been laid out, so jumping to the maximum
    // before that could leave the page at the top.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();

    BLoad *end = overlays.exam->endButton();
    // The button lies inside scrolled content and the clock inside the overlay, so both are mapped
    // into the main window before they can be compared.
    const QRect button(end->mapTo(&main, QPoint(0, 0)), end->size());
    const QRect clockRect(clock->mapTo(&main, QPoint(0, 0)), clock->size());
    const QRect toggleRect = main.sideToggle()->geometry();
    // Without this check a button scrolled out of the window would pass the comparisons below, as
    // it would touch neither control.
    QVERIFY(main.rect().contains(button));
    QVERIFY2(!button.intersects(clockRect), qPrintable(QStringLiteral("button bottom %1, clock top %2")
                                                             .arg(button.bottom()).arg(clockRect.top())));
    // The button spans the width, so it clears the toggle only by lying above it.
    QVERIFY2(button.bottom() < toggleRect.top(), qPrintable(QStringLiteral("button bottom %1, toggle top %2")
                                                                 .arg(button.bottom()).arg(toggleRect.top())));
}

void TestOverlays::topClearsTitleBar_data()
{
    QTest::addColumn<bool>("exam");
    QTest::newRow("exam") << true;
    QTest::newRow("text") << false;
}

// The first content of either overlay has to start below the lowest visible button of the title
// bar. For an exam that is the widget named "head", for a text the first block of the document.
void TestOverlays::topClearsTitleBar()
{
    QFETCH(bool, exam);
    WMain main;
    main.resize(800, 450);
    main.build();
    const Overlays overlays = installOverlays(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto row = examRow(ExamShape{3, 50, 10, 0, 0, 0, {}});
    const QJsonObject page{{QStringLiteral("_id"), QStringLiteral("00000000000000000000aa01")},
                           {QStringLiteral("type"), QStringLiteral("txt")},
                           {QStringLiteral("name"), QStringLiteral("Page")},
                           {QStringLiteral("stat"), 1},
                           {QStringLiteral("text"), QStringLiteral("<p>line</p>")}};
    WText text(2, page, nullptr, nullptr, QString(), nullptr);
    int top = 0; // where the overlay's first content starts, in the media area
    if (exam) {
        main.showExam(row.get());
        QWidget *head = overlays.exam->content()->findChild<QWidget *>(QStringLiteral("head"));
        QVERIFY(head);
        QCoreApplication::processEvents();
        top = head->mapTo(&main, QPoint(0, 0)).y();
    } else {
        main.showText(&text);
        QCoreApplication::processEvents();
        QTextDocument *doc = overlays.text->document();
        // The viewport's place in the window plus the first block's place in the document gives
        // the position on screen, since the page has just been shown and is not scrolled.
        top = overlays.text->viewport()->mapTo(&main, QPoint(0, 0)).y()
              + int(doc->documentLayout()->blockBoundingRect(doc->begin()).top());
    }
    // This check and the one for an empty list keep the loop from passing without having compared
    // anything.
    QVERIFY(main.head()->isVisible());
    const QList<QAbstractButton *> buttons = main.head()->findChildren<QAbstractButton *>();
    QVERIFY(!buttons.isEmpty());
    for (QAbstractButton *button : buttons) {
        // Buttons that are switched off cover nothing, so their position does not matter.
        if (button->isHidden())
            continue;
        // The point at the button's full height is the first row below it, so content may start
        // exactly there: a button from 8 to 32 is fine with content starting at 32.
        const int bottom = button->mapTo(&main, QPoint(0, button->height())).y();
        QVERIFY2(bottom <= top, qPrintable(QStringLiteral("%1 ends at %2, the content starts at %3")
                                               .arg(button->objectName()).arg(bottom).arg(top)));
    }
}

void TestOverlays::floatingControlsNeverCover_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(800, 450);
    // In the small window the floating controls take up a larger share of the exam, which leaves
    // the least room for questions between them.
    QTest::newRow("small") << QSize(400, 260);
}

// However far a long exam is scrolled, no part of a question's text or of an answer that
// shows lies under the title bar, the clock or the side-bar toggle floating over the exam.
void TestOverlays::floatingControlsNeverCover()
{
    QFETCH(QSize, size);
    WMain main;
    main.resize(size);
    main.build();
    const Overlays overlays = installOverlays(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto row = examRow(ExamShape{20, 50, 10, 0, 0, 0, {}});
    main.showExam(row.get());
    emit overlays.exam->startButton()->Clicked();
    QLabel *clock = overlays.exam->clockLabel();
    QVERIFY(clock->isVisible());
    QVERIFY(main.head()->isVisible());
    QVERIFY(main.sideToggle()->isVisible());
    // Taken once before scrolling, because these three float over the exam and stay in place while
    // the content moves.
    const QRect covers[] = {main.head()->geometry(), QRect(clock->mapTo(&main, QPoint(0, 0)), clock->size()),
                            main.sideToggle()->geometry()};
    QScrollBar *bar = overlays.exam->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QWidget *viewport = overlays.exam->viewport();

    // Gives an empty string when the widget is clear of all three controls, and otherwise a
    // message with both rectangles and the scroll position, which the caller prints on failure.
    auto check = [&](QWidget *widget, const QString &what) {
        // Only the part inside the viewport counts. A widget scrolled out of view leaves an empty
        // rectangle, which intersects nothing, so it passes.
        const QRect shown = QRect(widget->mapTo(&main, QPoint(0, 0)), widget->size())
                                .intersected(QRect(viewport->mapTo(&main, QPoint(0, 0)), viewport->size()));
        for (const QRect &cover : covers) {
            if (shown.intersects(cover))
                return QStringLiteral("%1 at %2,%3 %4x%5 under %6,%7 %8x%9, scrolled to %10")
                    .arg(what).arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                    .arg(cover.x()).arg(cover.y()).arg(cover.width()).arg(cover.height()).arg(bar->value());
        }
        return QString();
    };
    // A quarter of a page per step shows each question at several heights. The lower limit of 1
    // matters because a step of 0 would keep the loop at the same place for good.
    const int step = qMax(1, bar->pageStep() / 4);
    int positions = 0;
    // The last step is cut short so that the very end is checked too: with a step of 100 and a
    // maximum of 250 the positions are 0, 100, 200 and 250.
    for (int value = 0;; value = qMin(value + step, bar->maximum())) {
        bar->setValue(value);
        // Lets the scrolled widgets settle before their positions are read.
        QCoreApplication::processEvents();
        ++positions;
        for (WQuestion *question : overlays.exam->questions()) {
            const QString text = check(question->textLabel(), QStringLiteral("question text"));
            QVERIFY2(text.isEmpty(), qPrintable(text));
            for (QAbstractButton *radio : question->group()->buttons()) {
                // The radio button's parent is measured, so the answer's whole row has to be clear
                // and not just the round button.
                const QString option = check(radio->parentWidget(), QStringLiteral("answer"));
                QVERIFY2(option.isEmpty(), qPrintable(option));
            }
        }
        const QString end = check(overlays.exam->endButton(), QStringLiteral("end button"));
        QVERIFY2(end.isEmpty(), qPrintable(end));
        if (value == bar->maximum())
            break;
    }
    // Six positions need a range of more than four quarter-page steps, about a full page, so the
    // test cannot pass on an exam that barely scrolls.
    QVERIFY(positions > 5);
}

void TestOverlays::hostTakesCheckAndResults()
{
    // An online exam asks the host before it starts, with its id and the overlay as the
    // check's context; the host's answer starts the attempt, and every attempt's result
    // reaches the host.
    WMain main;
    main.resize(800, 450);
    main.build();
    RecordingHost host;
    // Here a host is passed along, unlike in the tests above, so that the exam overlay has someone
    // to ask and to report to.
    const Overlays overlays = installOverlays(&main, &host);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QString id = QStringLiteral("a0a1a2a3a4a5a6a7a8a9aaab");
    auto row = examRow(ExamShape{2, 100, 0, 0, 0, 1, {}}, false, id);
    main.showExam(row.get());
    emit overlays.exam->startButton()->Clicked();
    // The id of 24 hex digits travels as the 12 bytes they stand for, not as text.
    QCOMPARE(host.checks, QList<QByteArray>{QByteArray::fromHex(id.toLatin1())});
    QCOMPARE(host.contexts, QList<QObject *>{overlays.exam});
    // Pressing start is only a request: the attempt stays inactive until the stored callback is
    // called.
    QVERIFY(!row->active);
    host.answers.first()(0, 0);
    QVERIFY(row->active);
    // The start itself must not be reported as an end.
    QVERIFY(host.ended.isEmpty());

    overlays.exam->questions().at(0)->group()->button(0)->click();
    overlays.exam->questions().at(1)->group()->button(1)->click();
    emit overlays.exam->endButton()->Clicked();
    // Checked before the first entry is read, and it also shows that ending the exam delivers its
    // result once.
    QCOMPARE(host.results.size(), 1);
    QCOMPARE(host.results.first().first, row.get());
    // The expected message is built from the overlay's own questions after the two answers were
    // clicked, so it has to reflect those choices.
    QCOMPARE(host.results.first().second,
             MExam::resultMessage(QByteArray::fromHex(id.toLatin1()), overlays.exam->questions()));
    QVERIFY(!row->passed);
    // One entry and the same row: the attempt was reported as over exactly once, even though it
    // was not passed.
    QCOMPARE(host.ended, QList<WExam *>{row.get()});
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
