/*
 * Builds the control bar and keeps its widgets in step with the item on show. For each new item
 * setMedia has to come first: it loads the length and the chapters that setPosition and the
 * pointer hints read afterwards. Playback reports come in through setPosition and setPlaying and
 * are shown with the seek bar's signals blocked, so they do not go back out as seek requests.
 * Pointer hints and refusals share one label, and the running m_refusal timer gives the refusal
 * precedence.
 */
#include "player/WFoot.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "player/LFeedback.h"
#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "widgets/BButton.h"
#include "widgets/Bidi.h"
#include "widgets/WSlider.h"

namespace {
// Right-to-left mark plus the name, isolated, elided to 300 pixels in the label's bold size.
QString markedTitle(const QString &name, int pixelSize)
{
    // The text is measured with a font built here, so pixelSize and the bold weight must match the
    // style sheet the caller sets on the label (17 for the title, 13 for the chapter); otherwise
    // the 300 pixel limit no longer fits what is drawn. The marks are added after eliding, so the
    // cut cannot remove one.
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return QChar(0x200F) + isolated(QFontMetrics(font).elidedText(name, Qt::ElideRight, 300));
}
} // namespace

WFoot::WFoot(QWidget *parent)
    : QWidget(parent)
{
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(barHeight);
    setStyleSheet(QStringLiteral("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                 "stop: 0 rgba(0, 0, 0, 0), stop: 1 rgba(0, 0, 0, 0.8));}"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 0);
    outer->setSpacing(0);
    outer->addStretch();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(10, 0, 10, 5);
    m_time = new LTime(this);
    top->addWidget(m_time, 0, Qt::AlignBottom);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    m_title = new QLabel(this);
    m_chapter = new QLabel(this);
    // Titles and chapter names come from course documents: shown as written, never as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_chapter->setTextFormat(Qt::PlainText);
    m_chapter->hide();
    titles->addWidget(m_title);
    titles->addWidget(m_chapter);
    top->addLayout(titles);
    outer->addLayout(top);

    m_seek = new WSlider(this);
    // An empty range stands for "no item": pointerMoved shows no hint while the maximum is 0.
    m_seek->setRange(0, 0);
    m_seek->setValue(0);
    // Its value is the second; the description says it as the time label does.
    m_seek->setAccessibleName(tr("Position"));
    outer->addWidget(m_seek);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    m_play = new BButton(QStringLiteral("play"), tr("Play/Pause"), 20, 42, 0, 14);
    m_play->setAccessibleDescription(tr("Paused"));
    bottom->addWidget(m_play);
    m_gain = new WGain(this);
    bottom->addWidget(m_gain);
    bottom->addStretch();
    m_rate = new WRate(this);
    bottom->addWidget(m_rate);
    bottom->addSpacing(5);
    m_side = new BButton(QStringLiteral("side_on"), tr("Open Sidebar"), 22, 42, 0, 14);
    bottom->addWidget(m_side);
    outer->addLayout(bottom);

    m_hint = new QLabel(this);
    m_hint->setTextFormat(Qt::PlainText);
    // The label must not take the mouse from the widgets it lies over.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // It may lie over the title label: a nearly solid ground keeps it readable.
    m_hint->setStyleSheet(QStringLiteral("background: rgba(17, 17, 17, 0.95); color: #FFF; font-size: 12px; "
                                         "padding: 2px 6px; border-radius: 3px"));
    m_hint->hide();
    m_refusal = new QTimer(this);
    m_refusal->setSingleShot(true);
    // A coarse timer may end the moment up to 5 % early.
    m_refusal->setTimerType(Qt::PreciseTimer);
    m_refusal->setInterval(refusalMs);
    connect(m_refusal, &QTimer::timeout, m_hint, &QWidget::hide);
    m_seek->setPointerHints(true);
    connect(m_seek, &WSlider::pointerMoved, this, &WFoot::pointerMoved);
    // During a refusal the label stays although the pointer has left; the timer hides it then.
    connect(m_seek, &WSlider::pointerLeft, this, [this] {
        if (!m_refusal->isActive())
            m_hint->hide();
    });
    connect(m_seek, &WSlider::refused, this, &WFoot::refused);

    connect(m_seek, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    connect(m_seek, &QSlider::sliderReleased, this, [this] { m_seeking = false; });
    // Every unblocked value change goes out as seek, so code that moves the bar merely to show a
    // state has to block its signals, as setMedia and setPosition do.
    connect(m_seek, &QSlider::valueChanged, this, &WFoot::seek);
    connect(m_play, &QPushButton::clicked, this, &WFoot::playClicked);
    connect(m_side, &QPushButton::clicked, this, &WFoot::sideClicked);
}

// A null item empties the bar: range 0 to 0, no chapters and a blank title.
void WFoot::setMedia(const MediaItem *item)
{
    // Whole seconds, the rest cut off: 61900 ms gives 61.
    const int duration = item ? item->durationMs / 1000 : 0;
    {
        // Without the blocker a new item would cause seeks: with the bar at 90, a new range of 0
        // to 60 first pulls the value to 60, then setValue takes it to 0, and both changes would
        // be emitted.
        const QSignalBlocker blocker(m_seek);
        m_seek->setRange(0, duration);
        m_seek->setValue(0);
        m_seek->setAvailableFraction(0);
        m_chapters = item ? item->chapters : QVector<Chapter>();
        m_seek->setChapters(m_chapters);
    }
    m_title->setText(markedTitle(item ? item->name : QString(), 17));
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold"));
    m_chapter->hide();
    // Forgetting the index makes updateChapter fill the label again even if the new item starts in
    // the chapter with the same number.
    m_currentChapter = -1;
    m_hint->hide();
    // A refusal left running from the previous item would hold back the pointer hints of this one.
    m_refusal->stop();
    m_time->setTotal(duration);
    m_seek->setAccessibleDescription(m_time->text());
}

void WFoot::setPosition(int seconds)
{
    // While the user holds the bar, the time label, the description and the chapter still follow
    // the report.
    if (!m_seeking) {
        const QSignalBlocker blocker(m_seek);
        m_seek->setValue(seconds);
    }
    m_time->setTime(seconds);
    m_seek->setAccessibleDescription(m_time->text());
    updateChapter(seconds);
}

// The icon shows what a click would do, the description what is going on now. A click alone
// changes neither; both wait for this call.
void WFoot::setPlaying(bool playing)
{
    m_playing = playing;
    m_play->setIconName(playing ? QStringLiteral("pause") : QStringLiteral("play"));
    m_play->setAccessibleDescription(playing ? tr("Playing") : tr("Paused"));
}

void WFoot::updateChapter(int seconds)
{
    if (m_chapters.isEmpty())
        return;
    // The chapters must be in ascending order of start, as the loop ends at the first one that
    // starts later. With starts 0, 60 and 120, second 75 gives index 1. Before the first start
    // nothing is found and the label hides.
    int found = -1;
    for (int i = 0; i < m_chapters.size() && m_chapters[i].start <= seconds; ++i)
        found = i;
    if (found < 0) {
        m_chapter->hide();
        m_currentChapter = -1;
        return;
    }
    // Position reports repeat within a chapter; the text is measured and styled only when the
    // chapter changes.
    if (found == m_currentChapter)
        return;
    m_chapter->setText(markedTitle(m_chapters[found].name, 13));
    m_chapter->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold"));
    m_chapter->show();
    m_currentChapter = found;
}

QString WFoot::hintText(int second, int total, const QVector<Chapter> &chapters)
{
    // The second is held within 0 to total, and the total also picks the format, so hints for one
    // item keep the same form.
    const QString time = QTime(0, 0).addSecs(qBound(0, second, qMax(0, total))).toString(LTime::formatFor(total));
    QString chapter;
    for (int i = 0; i < chapters.size() && chapters[i].start <= second; ++i)
        chapter = chapters[i].name;
    // Chapter names come from course documents: in their own direction.
    return chapter.isEmpty() ? time : time + QStringLiteral(" \u00B7 ") + isolated(chapter);
}

void WFoot::showHint(int x, const QString &text)
{
    m_hint->setText(text);
    m_hint->adjustSize();
    const QPoint at = m_seek->mapTo(this, QPoint(x, 0));
    // Centred on x but kept inside the bar: with a width of 400 and a hint of 100, x = 10 gives 0
    // and x = 390 gives 300. A hint wider than the bar starts at 0.
    const int left = qBound(0, at.x() - m_hint->width() / 2, qMax(0, width() - m_hint->width()));
    m_hint->move(left, at.y() - m_hint->height() - 2);
    m_hint->raise();
    m_hint->show();
}

void WFoot::pointerMoved(int x)
{
    // The refusal stays for its moment; nothing to show on an empty bar.
    if (m_refusal->isActive() || m_seek->maximum() <= 0)
        return;
    showHint(x, hintText(m_seek->valueAt(x), m_seek->maximum(), m_chapters));
}

void WFoot::refused(int x)
{
    showHint(x, LFeedback::notDownloadedText());
    // Another refused click starts the full time again.
    m_refusal->start();
}
