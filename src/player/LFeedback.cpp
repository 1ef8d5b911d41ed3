/*
 * Shows a short text over the picture, holds it, then fades it out and hides it. flash() runs the
 * whole cycle: it resets the opacity, sizes and places the label and starts the hold timer, whose
 * timeout starts the fade, whose end hides the label. The static functions only build texts from
 * values and touch no label.
 */
#include "player/LFeedback.h"

#include "player/LTime.h"
#include "player/WHead.h"
#include "widgets/Accessible.h"
#include "widgets/UiContext.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTime>

LFeedback::LFeedback(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("feedback"));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_StyledBackground);
    // The media area runs left to right; the label reads the interface's way.
    const bool ltr = UiContext::get().ltr;
    setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    setAlignment(Qt::AlignCenter);
    // Readers announce the label as it shows, by the words it shows, as they do the error card.
    Accessible::setRole(this, QAccessible::AlertMessage);
    setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.6); color: #FFF; font-size: 18px; "
                                 "font-weight: bold; border-radius: 4px; padding: 6px 12px"));
    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(1.0);
    setGraphicsEffect(m_effect);
    m_fade = new QPropertyAnimation(m_effect, "opacity", this);
    m_fade->setDuration(fadeMs);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
    m_hold.setSingleShot(true);
    // A coarse timer may end the hold up to 5 % early.
    m_hold.setTimerType(Qt::PreciseTimer);
    m_hold.setInterval(holdMs);
    connect(&m_hold, &QTimer::timeout, m_fade, [this] { m_fade->start(); });
    hide();
}

void LFeedback::flash(const QString &text)
{
    // Stopping a fade halfway does not emit finished(), so the label is not hidden; its opacity
    // stays where it was and has to be reset.
    m_fade->stop();
    m_effect->setOpacity(1.0);
    setText(text);
    setAccessibleName(Accessible::withoutMarks(text));
    // Sized before place(), which reads width() to keep the label inside the area.
    adjustSize();
    place();
    show();
    // Starting a running timer begins the full hold again.
    m_hold.start();
}

void LFeedback::setPicture(const QRect &picture)
{
    m_picture = picture;
    place();
}

void LFeedback::place()
{
    QWidget *area = parentWidget();
    if (!area)
        return;
    // A letterboxed video leaves black bands; the label belongs on the picture itself.
    const QRect picture = m_picture.isNull() ? area->rect() : m_picture.intersected(area->rect());
    const int y = qMax(int(WHead::barHeight), picture.top() + margin);
    // QRect::right() is the last pixel inside, hence the + 1. A picture 800 wide from 0 and a
    // label 120 wide give 799 + 1 - 20 - 120 = 660.
    const int x = UiContext::get().ltr ? picture.left() + margin : picture.right() + 1 - margin - width();
    // The inner qMax keeps the upper bound from going below 0 when the label is wider than the
    // area; the label then starts at 0.
    move(qBound(0, x, qMax(0, area->width() - width())), y);
}

bool LFeedback::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

double LFeedback::opacity() const
{
    return m_effect->opacity();
}

QString LFeedback::volumeText(int percent)
{
    if (percent <= 0)
        return tr("Muted");
    return tr("Volume %1%").arg(percent);
}

QString LFeedback::playText(bool playing)
{
    return playing ? tr("Playing") : tr("Paused");
}

QString LFeedback::speedText(double speed)
{
    return tr("Speed %1").arg(QString::asprintf("%01.1fx", speed));
}

QString LFeedback::jumpText(int seconds, int target, int total)
{
    // Clamped first, since QTime wraps at midnight and a target of -5 would read as late evening.
    // With -10, 83 and 754 the format is "mm:ss" and the English text is "Back 10 s, 01:23".
    const QString time = QTime(0, 0).addSecs(qBound(0, target, qMax(0, total))).toString(LTime::formatFor(total));
    return seconds < 0 ? tr("Back %1 s, %2").arg(-seconds).arg(time) : tr("Forward %1 s, %2").arg(seconds).arg(time);
}

QString LFeedback::placeText(int target, int total)
{
    return LTime::timeText(qBound(0, target, qMax(0, total)), total, false);
}

QString LFeedback::notDownloadedText()
{
    return tr("Not downloaded yet");
}
