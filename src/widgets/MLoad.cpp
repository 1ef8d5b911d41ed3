#include "widgets/MLoad.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/BuildSettings.h"
#include "widgets/UiContext.h"
#include "widgets/WLoad.h"

MLoad::MLoad(QWidget *parent) : QFrame(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The card ignores its size hint so it takes up to 350 x 210 and stays centred.
    auto *card = new QWidget(this);
    card->setMaximumSize(350, 210);
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    outer->addWidget(card);

    auto *column = new QVBoxLayout(card);
    column->setSpacing(15);
    column->setContentsMargins(8, 8, 8, 8);
    column->addStretch();
    m_ring = new WLoad(card, 80, 9, 14, QColor(QString::fromLatin1(Build::accentColor)));
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_message = new QLabel(card);
    m_message->setStyleSheet(QStringLiteral("font-size: 14px"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);
    m_help = new QPushButton(tr("Network Help"), card);
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->hide();
    column->addWidget(m_help);
    column->addStretch();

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
    m_message->setVisible(!text.isEmpty());
    m_help->setVisible(!text.isEmpty());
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
