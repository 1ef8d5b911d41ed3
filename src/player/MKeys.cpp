/*
 * Builds a card listing keys and mouse actions, and keeps it hidden until it is asked for. The
 * constructor turns the rows of keyRows() and mouseRows() into labels once, in a scrolling grid
 * between a head line and a button strip. place() computes the geometry from the parent's size and
 * the three parts' heights; open() and showEvent() both call it, so the card fits the area as it
 * is when shown. Closing only hides the card, and the same labels serve the next opening.
 */
#include "player/MKeys.h"

#include "player/WHead.h"
#include "widgets/Accessible.h"
#include "widgets/UiContext.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

MKeys::MKeys(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("keys"));
    setAttribute(Qt::WA_StyledBackground);
    // The media area runs left to right; the card reads the interface's way.
    setLayoutDirection(UiContext::get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    // The dialogs' look: a dark body, a head line, a black strip holding the button.
    setStyleSheet(QStringLiteral(
        "#keys {background: #222; border: 1px solid #000}"
        "#keys #head {color: #FFF; padding: 7px; border-bottom: 1px solid #000; background: #222; font-weight: bold}"
        "#keys #section {color: #AAA; font-size: 12px; font-weight: bold; padding-top: 8px}"
        "#keys #cap {color: #FFF; background: #333; border-radius: 3px; padding: 1px 6px; font-size: 13px;"
        " font-weight: bold}"
        "#keys #does {color: #DDD; font-size: 13px}"
        "#keys #btns {background: #000; padding-top: 1px}"
        "#keys QScrollBar:vertical {background: #222; width: 4px}"
        "#keys QScrollBar::handle {background: #777}"
        "#keys #btns QPushButton {color: #FFF; padding: 7px 0 10px; background: #222}"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new QLabel(tr("Keys and Mouse"), this);
    m_title->setObjectName(QStringLiteral("head"));
    // Readers present the card as a dialog named by its head line.
    Accessible::setRole(this, QAccessible::Dialog);
    setAccessibleName(m_title->text());
    layout->addWidget(m_title);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // Without focus here and on the button, a click on the card leaves the keyboard focus where it
    // was.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(14, 4, 14, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    // Shared by both sections through the lambda's reference capture, so the mouse rows continue
    // below the key rows instead of landing on top of them.
    int line = 0;
    auto section = [&](const QString &name, const QList<Row> &rows) {
        auto *heading = new QLabel(name, body);
        heading->setObjectName(QStringLiteral("section"));
        // The heading spans both columns, so a long one does not widen the column of keys.
        grid->addWidget(heading, line++, 0, 1, 2);
        for (const Row &row : rows) {
            auto *cap = new QLabel(row.first, body);
            cap->setTextFormat(Qt::PlainText);
            cap->setObjectName(QStringLiteral("cap"));
            auto *does = new QLabel(row.second, body);
            does->setObjectName(QStringLiteral("does"));
            // Wrapping makes the list's height depend on its width, which place() has to take into
            // account.
            does->setWordWrap(true);
            grid->addWidget(cap, line, 0, Qt::AlignLeading | Qt::AlignVCenter);
            // Only the second label moves the line on, which keeps both labels of a row side by
            // side.
            grid->addWidget(does, line++, 1);
            // Headings are left out, so row n of the keys is at 2n and 2n + 1. With 14 key rows,
            // the mouse labels begin at 28.
            m_labels << cap << does;
        }
    };
    section(tr("Keys"), keyRows());
    section(tr("Mouse"), mouseRows());
    // The spare width goes to the descriptions, and the keys stay as narrow as their longest text.
    grid->setColumnStretch(1, 1);
    m_scroll->setWidget(body);
    layout->addWidget(m_scroll, 1);

    auto *buttons = new QFrame(this);
    m_buttons = buttons;
    buttons->setObjectName(QStringLiteral("btns"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    // The dialogs' own word for it.
    m_close = new QPushButton(QCoreApplication::translate("WDialog", "Close"), buttons);
    m_close->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_close);
    layout->addWidget(buttons);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

namespace {
// A key's name as printed on it reads left to right in any interface.
QString printed(const char *name)
{
    // The isolate marks also keep a name such as "[ / ]" from being reordered or mirrored by
    // right-to-left text around it.
    return QChar(0x2066) + QString::fromUtf8(name) + QChar(0x2069); // LEFT-TO-RIGHT ISOLATE ... POP
}
} // namespace

QList<MKeys::Row> MKeys::keyRows()
{
    return {
        {tr("Space"), tr("Play or pause")},
        {printed("\u2190 / \u2192"), tr("10 seconds back or forward")},
        {printed("Ctrl+\u2190 / Ctrl+\u2192"), tr("Previous or next lesson")},
        {printed("\u2191 / \u2193"), tr("Volume up or down")},
        {printed("M"), tr("Mute or unmute")},
        {printed("[ / ]"), tr("Slower or faster")},
        {printed("Home / End"), tr("To the start or near the end")},
        {printed("PgUp / PgDn"), tr("Previous or next chapter")},
        {printed("0 \u2026 9"), tr("To 0% to 90% of the lesson")},
        {printed("F, Enter"), tr("Full screen on or off")},
        {printed("Esc"), tr("Leave full screen, close this card")},
        {printed("Tab"), tr("To the lists of the side bar")},
        {printed("? / F1"), tr("This card")},
        {tr("Media keys"), tr("Play, pause, previous or next lesson, also from other windows")},
    };
}

QList<MKeys::Row> MKeys::mouseRows()
{
    return {
        {tr("Double click"), tr("Play or pause")},
        {tr("Middle click"), tr("Full screen on or off")},
        {tr("Wheel"), tr("Volume up or down")},
        {tr("Back and forward buttons"), tr("10 seconds back or forward")},
        {tr("Drag the picture"), tr("Move the window")},
        {tr("Click on the seek bar"), tr("Jump there, within the downloaded part")},
        {tr("Click on the time"), tr("Time played or time left")},
    };
}

void MKeys::place()
{
    QWidget *area = parentWidget();
    if (!area)
        return;
    // An area 1000 wide gives the full 440, while one 400 wide gives 360, which leaves the margin
    // of 20 on both sides.
    const int width = qMin(cardWidth, area->width() - 2 * margin);
    // The whole list when there is room; the scroll area's own hint is capped.
    QWidget *body = m_scroll->widget();
    const int bodyWidth = width - 2 * frameWidth();
    // Asked for at the width the list will really get, since a narrower card wraps more lines and
    // needs more height.
    const int list = body->hasHeightForWidth() ? body->heightForWidth(bodyWidth) : body->sizeHint().height();
    const int wanted = m_title->sizeHint().height() + list + m_buttons->sizeHint().height() + 2 * frameWidth();
    // The title bar stays above the card and keeps its buttons: the card starts below it,
    // centred when the area has the room.
    const int top = qMax(int(WHead::barHeight), margin);
    // The outer qMax keeps the height from going negative in an area too low for the bar and the
    // margin.
    const int height = qMax(0, qMin(wanted, area->height() - top - margin));
    // With an area 700 high and top at 40, a wanted height of 500 is kept and centred at 100. A
    // wanted 800 is cut to 640; centring would give 30, so the card starts at 40 and the list
    // scrolls.
    const int y = qMax(top, (area->height() - height) / 2);
    setGeometry((area->width() - width) / 2, y, width, height);
}

void MKeys::open()
{
    place();
    show();
}

void MKeys::toggle()
{
    if (isVisible())
        hide();
    else
        open();
}

void MKeys::showEvent(QShowEvent *event)
{
    // Covers a show() that did not come through open(), and a parent resized while the card was
    // hidden.
    place();
    QFrame::showEvent(event);
}
