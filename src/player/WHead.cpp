/*
 * Lays out the title bar and switches the look of its buttons. It does not touch the window
 * itself: setPinned and setWindowState only show a state the caller reports, while a click on the
 * application button opens the help host in the browser.
 */
#include "player/WHead.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

#include "resources/BuildSettings.h"
#include "widgets/BButton.h"

WHead::WHead(QWidget *parent)
    : QWidget(parent)
{
    // The style sheet selects by this name, which keeps the gradient off the child widgets; the
    // two must change together.
    setObjectName(QStringLiteral("HEAD"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(barHeight);
    setStyleSheet(QStringLiteral("#HEAD {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                 "stop: 0 rgba(0, 0, 0, 0.8), stop: 1 rgba(0, 0, 0, 0));}"));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(18, 15, 15, 23);

    m_app = new QPushButton(QString::fromLatin1(Build::appName), this);
    m_app->setFlat(true);
    m_app->setFocusPolicy(Qt::NoFocus);
    m_app->setIcon(QIcon(QStringLiteral(":/skin/icon")));
    m_app->setIconSize(QSize(32, 32));
    m_app->setStyleSheet(QStringLiteral("color: #FFF; font-weight: bold; font-size: 16px; margin-right:5px;"));
    m_app->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_app);
    row->addStretch();

    // Buttons are added to the row as they are made, so the order of the calls is their order on
    // screen.
    const auto button = [&](const char *icon, const QString &tip) {
        auto *b = new BButton(QString::fromLatin1(icon), tip, 16, 26, 0, 0);
        row->addWidget(b);
        return b;
    };
    m_pin = button("pin", tr("Always on Top"));
    m_min = button("min", tr("Minimize"));
    m_max = button("max", tr("Maximize"));
    m_norm = button("norm", tr("Normalize"));
    m_norm->hide();
    m_full = button("full", tr("Full Screen"));
    m_close = button("close", tr("Exit"));

    connect(m_app, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + Build::helpHost())); });
}

void WHead::setPinned(bool pinned)
{
    m_pinned = pinned;
    m_pin->setIconName(pinned ? QStringLiteral("pin_on") : QStringLiteral("pin"));
}

void WHead::setWindowState(bool maximised, bool fullScreen)
{
    // When the window is both maximised and in full screen, restore is the only one of the three
    // left.
    m_norm->setVisible(maximised || fullScreen);
    m_max->setVisible(!maximised);
    m_full->setVisible(!fullScreen);
}
