// A long column of a page's layout, filled without holding the window: the first widgets go
// in at once, straight into the layout; the rest follow on later turns of the event loop, a
// few milliseconds at a time, in blocks that are filled while hidden and then placed whole.
//
// A long flat column costs more than its widgets: every widget shown in a visible column
// lays the whole column out at once, every repaint of one walks over all the widgets beside
// it, and every widget made in one turn of the event loop adds to one long queue of posted
// events that each new event is compared with. Blocks keep the widgets beside each other
// few, and slices keep the queue short.
//
// Following a scroll area, the column makes only what the learner may scroll to soon: later
// slices wait while more than two screens of made widgets lie below the visible part, and go
// on as the learner scrolls, the area grows or a search shortens the column.
//
// User-interface thread only. The page owns the widgets (they are children of the layout's
// widget or of a block); the column only makes them, through the page's function.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

class SlicedColumn : public QObject
{
    Q_OBJECT
public:
    // Makes item `index` as a child of `parent`, shown or hidden as the page wants it.
    using Make = std::function<QWidget *(int index, QWidget *parent)>;

    // Items [0, count) go into `layout` from position `at` on, before what stands there; with
    // `at` = beforeLast, each goes before the layout's last item (its closing stretch), so
    // that another column earlier in the same layout may grow meanwhile.
    static constexpr int beforeLast = -1;
    SlicedColumn(QVBoxLayout *layout, int at, int count, Make make, QObject *parent = nullptr);

    // Widgets made before start() returns; enough to fill a tall side bar.
    int first = 16;
    // Widgets in one block.
    int perBlock = 40;
    // Time a slice may take before the event loop runs again.
    int sliceMs = 12;

    // Makes later slices only as far as `area` is scrolled (see above). Before start().
    void follow(QScrollArea *area);
    // Makes the first widgets and schedules the rest; again, it does nothing more.
    void start();

    int count() const { return m_count; }
    int made() const { return m_made; }
    bool building() const { return m_made < m_count; }
    // Makes every item up to `index` now, and places the block that holds it.
    void makeUpTo(int index);
    void finish() { makeUpTo(m_count - 1); }

    // The blocks placed so far.
    const QList<QWidget *> &blocks() const { return m_blocks; }
    // Shows each block that holds a widget not hidden, and hides the others, so that a block
    // a search emptied leaves no gap.
    void showBlocks();

signals:
    // The last item was made.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeOne();
    void place();
    void slice();
    // Whether the learner may soon scroll to items not made yet.
    bool moreWanted() const;
    void resume();
    void showBlock(QWidget *block);
    // Where the next widget or block goes in the layout.
    int nextAt();

    QVBoxLayout *m_layout;
    int m_at;
    int m_count;
    Make m_make;
    int m_made = 0;
    QWidget *m_block = nullptr; // being filled, hidden until placed
    QList<QWidget *> m_blocks;
    QTimer m_more;
    QScrollArea *m_area = nullptr;
    bool m_started = false;
};
