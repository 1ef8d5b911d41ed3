/*
 * Starts the program inside this process, works it with synthetic clicks and keys, and times each
 * action up to the paint it causes. The order is the same for each figure: arm PaintWatch with a
 * test for the awaited widget, take the time, act, then wait() while the event loop turns. Arming
 * comes first so that a paint during the action itself is not missed. run() chooses the actions by
 * mode and collects the figures in one JSON object, where -1 stands for a paint that did not come
 * in time.
 */
#include "Runs.h"

#include "PageDocs.h"

#include "app/Startup.h"
#include "courses/SCourse.h"
#include "courses/SCourses.h"
#include "courses/WContent.h"
#include "courses/WCourse.h"
#include "courses/WSegment.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WSide.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace Runs {

// Pid 0 means this process; the driver passes a child's pid to follow it from outside. Returns 0
// when the status file cannot be opened or has no VmRSS line, as for a process that has just
// ended.
long residentKiB(long pid)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

namespace {

// The steady clock does not jump when the system time is set, and on Linux its readings can be
// compared between processes. start_ms relies on that: its starting point is taken in the driver.
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Catches the first paint of a widget that `match` accepts; "drawn" is the moment the event
// loop comes back from that paint, when the whole window has been painted and flushed.
class PaintWatch : public QObject
{
public:
    // A filter on the application object sees the events of all widgets in this thread, also of
    // those made later, so the watch can be armed before its target exists. It needs a living
    // QApplication.
    PaintWatch() { qApp->installEventFilter(this); }

    void arm(std::function<bool(QWidget *)> match)
    {
        m_match = std::move(match);
        m_drawn = -1;
    }

    // Rows of the course page polished (made and shown) so far, and when the last one was.
    int rowsPolished = 0;
    double lastRowPolished = -1;

    // Milliseconds at "drawn", or -1 when nothing matching was drawn within `timeoutMs`.
    double wait(int timeoutMs = 600000)
    {
        QElapsedTimer limit;
        limit.start();
        while (m_drawn < 0 && limit.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // After a timeout the test is still armed; dropping it keeps a late paint from calling
        // into what the caller captured.
        m_match = nullptr;
        return m_drawn;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && qobject_cast<WContent *>(watched)) {
            ++rowsPolished;
            lastRowPolished = nowMs();
        }
        // The filter also sees events of objects that are not widgets, so isWidgetType() must come
        // before the static cast.
        if (event->type() == QEvent::Paint && m_match && watched->isWidgetType()
            && m_match(static_cast<QWidget *>(watched))) {
            m_match = nullptr;
            // The test is dropped first, so only the first matching paint counts. The zero timer
            // cannot fire inside this paint; it runs once control is back in the event loop.
            QTimer::singleShot(0, this, [this] { m_drawn = nowMs(); });
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> m_match;
    double m_drawn = -1;
};

// Lets work left over from one step run out, so that it does not fall into the next measurement.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

template <typename T> T *find()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = top->findChild<T *>())
            return found;
    }
    return nullptr;
}

// The list itself does not count, only what lies inside it, so painting an empty container does
// not end the wait. The library is looked up on each call because the first wait is armed before
// the window exists.
bool inLibrary(QWidget *w)
{
    auto *library = find<SCourses>();
    return library && library->list() && (w == library->list() || library->list()->isAncestorOf(w))
           && w != library->list();
}

bool isCourseBlock(QWidget *w)
{
    return qobject_cast<WSegment *>(w) || qobject_cast<WContent *>(w);
}

// The driver parses the last line of output, so the object must stay on one line.
void print(const QJsonObject &figures)
{
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

int visibleCards(SCourses *library)
{
    int n = 0;
    // isHidden() tells whether the card itself was hidden; isVisible() would also be false for a
    // card in a hidden window.
    for (WCourse *card : library->cards())
        n += card->isHidden() ? 0 : 1;
    return n;
}

// Types `text` into a page's search and waits until the filtered list is drawn: milliseconds
// from the last key.
double narrow(PaintWatch &watch, WSPane *pane, const QString &text, std::function<bool(QWidget *)> drawn)
{
    if (pane->searchRow()->isHidden())
        QTest::mouseClick(pane->searchButton(), Qt::LeftButton);
    // All letters but the last go in before the clock starts: for "course 1" only the "1" is
    // timed. `text` must not be empty.
    QTest::keyClicks(pane->searchEdit(), text.left(text.size() - 1));
    watch.arm(drawn);
    const double t0 = nowMs();
    QTest::keyClick(pane->searchEdit(), text.at(text.size() - 1).toLatin1());
    const double t = watch.wait();
    return t < 0 ? -1 : t - t0;
}

// Selects the search text and deletes it, as a learner clears the field. `handled` gets the
// milliseconds the key's own handling took (the filtering, before any paint).
double clearText(PaintWatch &watch, WSPane *pane, std::function<bool(QWidget *)> drawn, double *handled = nullptr)
{
    QTest::keyClick(pane->searchEdit(), Qt::Key_A, Qt::ControlModifier);
    watch.arm(drawn);
    const double t0 = nowMs();
    QTest::keyClick(pane->searchEdit(), Qt::Key_Backspace);
    // QTest delivers the key directly, so its handlers have finished when keyClick() returns;
    // paints they merely requested come later, in wait().
    if (handled)
        *handled = nowMs() - t0;
    const double t = watch.wait();
    return t < 0 ? -1 : t - t0;
}

} // namespace

// Expects the mode in argv[2] and the store in argv[3]; main() checks the count before it calls.
// When the program does not start, it returns 2 without printing figures.
int run(int argc, char **argv)
{
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString store = QString::fromLocal8Bit(argv[3]);
    const int items = argc > 4 ? QByteArray(argv[4]).toInt() : 0;
    const bool flat = argc > 5 && QByteArray(argv[5]) == "flat";
    const double t0 = qEnvironmentVariable("CORVANTA_BENCH_T0").toDouble();

    Startup::beforeApplication();
    QApplication app(argc, argv);
    Startup::prepare(app);
    // The store folder is set and the watch armed before start(), so the program comes up on the
    // benchmark's store and its first card is not missed.
    Store::setFolder(store);
    PaintWatch watch;
    watch.arm(inLibrary);
    Startup::Session session;
    if (!Startup::start(session))
        return 2;
    const double shown = watch.wait();
    QJsonObject figures;
    // Counts from the driver's stamp, so launching the process is included; without a stamp the
    // figure is -1.
    figures.insert("start_ms", shown < 0 || t0 <= 0 ? -1 : shown - t0);
    settle(300);
    SCourses *library = find<SCourses>();
    figures.insert("cards", library ? library->cards().size() : -1);
    figures.insert("rss_idle_kib", double(residentKiB()));

    if (mode == QLatin1String("search") && library && !library->cards().isEmpty()) {
        auto card = [](QWidget *w) { return qobject_cast<WCourse *>(w) != nullptr; };
        figures.insert("narrow_ms", narrow(watch, library, QStringLiteral("course 1"), card));
        figures.insert("narrowed_cards", visibleCards(library));
        settle(200);
        double handled = 0;
        figures.insert("clear_ms", clearText(watch, library, card, &handled));
        figures.insert("clear_handled_ms", handled);
        figures.insert("cleared_cards", visibleCards(library));
        settle(200);
        // Filters the list again, untimed, so that the close button has a search to undo.
        narrow(watch, library, QStringLiteral("course 2"), card);
        settle(200);
        watch.arm(card);
        const double c0 = nowMs();
        QTest::mouseClick(library->closeButton(), Qt::LeftButton);
        figures.insert("close_handled_ms", nowMs() - c0);
        const double c = watch.wait();
        figures.insert("close_ms", c < 0 ? -1 : c - c0);
        figures.insert("closed_cards", visibleCards(library));
    } else if (mode == QLatin1String("open") && library && !library->cards().isEmpty()) {
        const long before = residentKiB();
        watch.arm(isCourseBlock);
        const double o0 = nowMs();
        QTest::mouseClick(library->cards().first(), Qt::LeftButton);
        const double o = watch.wait();
        figures.insert("open_ms", o < 0 ? -1 : o - o0);
        settle(300);
        figures.insert("rss_growth_kib", double(residentKiB() - before));
        SCourse *page = find<SCourse>();
        // Without a first segment these figures are left out of the object, and the driver's
        // median() then gives -1 for them.
        if (WSegment *first = page ? page->segmentAt(0) : nullptr) {
            watch.arm([first](QWidget *w) {
                auto *row = qobject_cast<WContent *>(w);
                // Only a row of the segment just opened ends the wait; a repaint of other rows or
                // headings does not.
                return row && row->segment == first;
            });
            const double e0 = nowMs();
            QTest::mouseClick(first->head, Qt::LeftButton);
            const double e = watch.wait();
            figures.insert("expand_ms", e < 0 ? -1 : e - e0);
            settle(200);
            figures.insert("search_ms", narrow(watch, page, QStringLiteral("lesson 1"), isCourseBlock));
            settle(200);
            figures.insert("search_clear_ms", clearText(watch, page, isCourseBlock));
        }
    } else if (mode == QLatin1String("page")) {
        const QJsonArray data = PageDocs::course(items, flat);
        const QJsonObject info = PageDocs::info(0, items);
        settle(100);
        // Read after the document has been generated, so the growth covers the page and not the
        // JSON it is built from.
        const long before = residentKiB();
        WSide *side = find<WSide>();
        watch.arm(isCourseBlock);
        const double p0 = nowMs();
        side->showCourse(store, info, data, {});
        const double p = watch.wait();
        figures.insert("page_ms", p < 0 ? -1 : p - p0);
        figures.insert("rss_growth_kib", double(residentKiB() - before));
        // What the page makes on later turns of the event loop while it rests at the top.
        settle(1000);
        figures.insert("rss_rest_kib", double(residentKiB() - before));
        // Then the learner drags the scroll bar to the end, again and again, until the page
        // has made everything (rows outside segments and every segment heading).
        SCourse *page = find<SCourse>();
        QScrollBar *bar = page ? page->scrollArea()->verticalScrollBar() : nullptr;
        QElapsedTimer limit;
        limit.start();
        const double s0 = nowMs();
        double done = s0;
        // A flat course has no segments to build, so its progress is told by the polished rows;
        // otherwise the page itself says whether it is still building.
        auto incomplete = [&] {
            return flat ? watch.rowsPolished < items : page && page->building();
        };
        while (bar && incomplete() && limit.elapsed() < 600000) {
            // The maximum is read again on each turn, so the bar follows the end as the page
            // grows.
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            done = nowMs();
        }
        // The loop notes the time only after a whole turn of events, so the last row's own time is
        // finer. That row may have been made before the scrolling began; max() then gives 0 and
        // not a negative time.
        if (flat && !incomplete())
            done = std::max(s0, watch.lastRowPolished);
        figures.insert("complete_ms", incomplete() ? -1 : done - s0);
        settle(300);
        figures.insert("rss_complete_kib", double(residentKiB() - before));
    }
    print(figures);
    // The window and its threads go as the program's own exit takes them.
    return 0;
}

} // namespace Runs
