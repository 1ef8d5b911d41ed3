#include "widgets/MLoad.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <iterator>

#include "resources/BuildSettings.h"
#include "widgets/Accessible.h"
#include "widgets/UiContext.h"
#include "widgets/WLoad.h"

MLoad::MLoad(QWidget *parent) : QFrame(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The card reads in the interface's direction; the media area around it does not.
    setLayoutDirection(UiContext::get().ltr ? Qt::LeftToRight : Qt::RightToLeft);

    // The card ignores its size hint so it takes up to cardWidth and stays centred; its
    // stretches keep the column in the middle of whatever height it gets.
    m_card = new QWidget(this);
    m_card->setMaximumWidth(cardWidth);
    m_card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    outer->addWidget(m_card);

    m_column = new QVBoxLayout(m_card);
    m_column->setSpacing(roomySpacing);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->addStretch();
    m_ring = new WLoad(m_card, 80, 9, 14, QColor(QString::fromLatin1(Build::accentColor)));
    // The box keeps the ring's place while the ring shows and hides itself.
    m_ringBox = new QWidget(m_card);
    m_ringBox->setFixedSize(m_ring->size());
    m_ring->setParent(m_ringBox);
    m_column->addWidget(m_ringBox, 0, Qt::AlignHCenter);
    m_message = new QLabel(m_card);
    m_message->setStyleSheet(QStringLiteral("font-size: 14px"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->hide();
    m_column->addWidget(m_message);

    m_buttons = new QWidget(m_card);
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_retry = new QPushButton(tr("Retry"), m_buttons);
    m_close = new QPushButton(tr("Close"), m_buttons);
    for (QPushButton *button : {m_retry, m_close}) {
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    m_retry->hide();
    m_close->hide();
    m_buttons->hide();
    m_column->addWidget(m_buttons);
    m_help = new QPushButton(tr("Network Help"), m_card);
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->hide();
    m_column->addWidget(m_help);
    m_column->addStretch();

    // A failing download's card is announced as an alert, named by its status, when it
    // shows; the ring alone is no news.
    Accessible::setRole(this, QAccessible::AlertMessage);

    connect(m_retry, &QPushButton::clicked, this, &MLoad::retryRequested);
    connect(m_close, &QPushButton::clicked, this, &MLoad::closeRequested);
    connect(m_help, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(helpUrl()); });
    QFrame::hide();
}

QUrl MLoad::helpUrl()
{
    return QUrl(QStringLiteral("https://") + UiContext::get().helpBase + QStringLiteral("/player/"));
}

QString MLoad::breakable(const QString &text)
{
    // Well below the card's width at the label's size, and above any ordinary word.
    constexpr int longWord = 24;
    QString out;
    out.reserve(text.size() * 2);
    int start = 0;
    while (start < text.size()) {
        int end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        if (end - start > longWord) {
            for (int i = start; i < end; ++i) {
                out += text.at(i);
                // Not inside a surrogate pair.
                if (!text.at(i).isHighSurrogate() && i + 1 < end)
                    out += QChar(0x200B);
            }
        } else {
            out += text.midRef(start, end - start);
        }
        while (end < text.size() && text.at(end).isSpace())
            out += text.at(end++);
        start = end;
    }
    return out;
}

void MLoad::setProgress(double x, const QString &text)
{
    if (x >= 1) {
        dismiss();
        return;
    }
    m_dismissed = false;
    m_ring->setProgress(x);
    m_message->setText(breakable(text));
    const bool failing = !text.isEmpty();
    m_message->setAccessibleName(Accessible::plainText(text));
    setAccessibleName(m_message->accessibleName());
    m_message->setVisible(failing);
    m_buttons->setVisible(failing);
    m_retry->setVisible(failing);
    m_close->setVisible(failing);
    m_help->setVisible(failing);
    fitCard(size());
    show();
}

void MLoad::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_ring->hideRing();
    QFrame::hide();
}

void MLoad::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitCard(event->size());
}

void MLoad::setFloatingBars(int top, int bottom)
{
    m_topBand = top;
    m_bottomBand = bottom;
    fitCard(size());
}

void MLoad::fitCard(QSize overlay)
{
    struct Arrangement {
        bool ring;
        int spacing;
        bool clearOfBands;
    };
    // The ring alone always keeps its place; with a status text the text comes first.
    static const Arrangement ringOnly[] = {
        {true, roomySpacing, true},
        {true, roomySpacing, false},
    };
    static const Arrangement withText[] = {
        {true, roomySpacing, true},
        {false, roomySpacing, true},
        {false, tightSpacing, true},
        {false, tightSpacing, false},
    };
    const bool text = !m_message->isHidden();
    const Arrangement *begin = text ? std::begin(withText) : std::begin(ringOnly);
    const Arrangement *end = text ? std::end(withText) : std::end(ringOnly);
    const int width = qMin(overlay.width(), cardWidth);
    for (const Arrangement *a = begin; a != end; ++a) {
        m_ringBox->setHidden(!a->ring);
        m_column->setSpacing(a->spacing);
        const int top = a->clearOfBands ? m_topBand : 0;
        const int bottom = a->clearOfBands ? m_bottomBand : 0;
        m_column->setContentsMargins(8, 8 + top, 8, 8 + bottom);
        m_column->invalidate();
        // Without the wrapping text nothing in the column depends on the width.
        const int needed = m_column->hasHeightForWidth() ? m_column->heightForWidth(width)
                                                         : m_column->sizeHint().height();
        if (needed <= overlay.height())
            return;
    }
}
