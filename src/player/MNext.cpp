/*
 * Offers the next item on a card with a countdown. start() fills the card and runs a one-second
 * timer; tick() counts down and emits accepted() at the end, as the play button does at once,
 * while the cancel button emits dismissed(). Each of these ways first goes through stop(), so one
 * countdown gives one answer. Calling stop() from outside ends it without a signal.
 */
#include "player/MNext.h"

#include "resources/BuildSettings.h"
#include "widgets/Bidi.h"
#include "widgets/UiContext.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int cardWidth = 320;
}

MNext::MNext(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("next"));
    // The media area never mirrors; the card reads in the interface's direction.
    setLayoutDirection(UiContext::get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#next {background: rgba(0, 0, 0, 80%); border-radius: 6px}"
                                 "#next QLabel {color: #FFF}"
                                 "#next #name {font-size: 15px; font-weight: bold}"
                                 "#next #time {font-size: 13px; color: #CCC}"
                                 "#next QPushButton {padding: 4px 14px 6px; border-radius: 4px; font-size: 13px;"
                                 " background: #DDD; color: #000}"
                                 "#next QPushButton#play {background: ")
                  + QLatin1String(Build::accentColor) + QStringLiteral("; color: #FFF}"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("name"));
    // A title is shown as written, even when it looks like markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_countdown = new QLabel(this);
    m_countdown->setObjectName(QStringLiteral("time"));
    column->addWidget(m_countdown);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_play = new QPushButton(tr("Play now"), this);
    m_play->setObjectName(QStringLiteral("play"));
    m_play->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_play);
    column->addLayout(buttons);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &MNext::tick);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Stopped before the signal, so that a receiver calling start() again does not have its
        // new countdown stopped on return.
        stop();
        emit dismissed();
    });
    connect(m_play, &QPushButton::clicked, this, [this] {
        stop();
        emit accepted();
    });
    // The parent's resizes are watched to keep the card in place. The parent is used unchecked
    // here and in place(), so it must not be null.
    parent->installEventFilter(this);
    hide();
}

void MNext::start(const QString &title, int seconds)
{
    m_title->setText(tr("Next: %1").arg(isolated(title)));
    // Zero or a negative number still gives one second on the card before accepted().
    m_left = qMax(1, seconds);
    showLeft();
    m_timer.start();
    place();
    show();
    raise();
}

void MNext::stop()
{
    m_timer.stop();
    hide();
}

void MNext::tick()
{
    // Starting with 5 shows 5, then 4, 3, 2 and 1 on the first four ticks; the fifth reaches 0 and
    // accepts, five seconds after the start.
    if (--m_left > 0) {
        showLeft();
        return;
    }
    stop();
    emit accepted();
}

void MNext::showLeft()
{
    m_countdown->setText(tr("Starts in %1 s").arg(m_left));
}

void MNext::place()
{
    QWidget *area = parentWidget();
    // An area 800 wide gives 320, one 300 wide gives 280, and one 150 wide still gives 200. The
    // width is fixed before adjustSize(), because the wrapped title's height depends on it.
    setFixedWidth(qBound(200, area->width() - 20, cardWidth));
    adjustSize();
    // Centred, in the lower part of the area, clear of the control bar.
    const int x = (area->width() - width()) / 2;
    const int y = qMax(0, area->height() * 2 / 3 - height() / 2);
    // In an area 600 high, a card of 120 lands at 400 - 60 = 340, under the limit of 420. In one
    // 240 high, it would land at 100 and is raised to 60, keeping 60 pixels free below.
    move(qMax(0, x), qMin(y, qMax(0, area->height() - height() - 60)));
}

bool MNext::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden card needs no placing, since start() does it before showing.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}
