/*
 * Shows one queue entry as a row and keeps the visible widgets, the error code and the screen
 * reader description in step. Busy, SetPercent, Fail and ClearError each change the widgets first
 * and then call describe(), which reads the state back from those widgets. The spinner and the
 * error icon are made on first need, so describe() checks both for null.
 */
#include "downloads/WDownload.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

#include "engine/MediaItem.h"
#include "platform/Log.h"
#include "resources/Codes.h"
#include "widgets/Accessible.h"
#include "widgets/BButton.h"
#include "widgets/Bidi.h"
#include "widgets/LRich.h"
#include "widgets/WLoad.h"

WDownload::WDownload(int id, const QByteArray &lid, const QByteArray &cid, const QByteArray &mid, int low,
                     qint64 size, const QString &name, QWidget *parent)
    : QWidget(parent), id(id), lid(lid), cid(cid), mid(mid), low(low), size(size), name(name)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    // Created without a parent; adding it to the row's layout makes this widget its owner.
    m_delete = new BButton(QStringLiteral("close"), tr("Delete"), 10, 14);
    connect(m_delete, &BButton::clicked, this, [this] { emit removeRequested(this); });
    row->addWidget(m_delete);

    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText); // names come from course documents
    m_name->setToolTip(plainToolTip(name));
    elideName();
    // The style sheet sets the label's font only once the row is shown.
    m_name->installEventFilter(this);
    row->addWidget(m_name);
    row->addStretch(1);

    m_percent = new QLabel(this);
    row->addWidget(m_percent);

    // A reader says "Lesson 3, list item, 42%" and names the delete button's file.
    Accessible::setRole(this, QAccessible::ListItem);
    setAccessibleName(Accessible::withoutMarks(name));
    m_delete->setAccessibleDescription(accessibleName());
    // Has to follow the creation of m_percent, which describe() uses without a null check.
    describe();
}

void WDownload::describe()
{
    QStringList parts;
    if (m_spinner && m_spinner->animating())
        parts << tr("Downloading");
    else if (m_percent->text().isEmpty())
        parts << tr("Waiting");
    if (!m_percent->text().isEmpty())
        parts << m_percent->text();
    // isHidden() tells whether the icon itself was hidden, so the error is still described while
    // the page is not on screen. With 42% reached and file error 5 on writing, the result is "42%
    // File Write 5."
    if (m_errorIcon && !m_errorIcon->isHidden())
        parts << m_errorIcon->toolTip();
    setAccessibleDescription(parts.join(QStringLiteral(" ")));
}

void WDownload::elideName()
{
    // Cuts from the full name rather than the label's text, so repeated calls do not shorten it
    // further. Isolation comes after the cut, which therefore cannot remove what it adds.
    m_name->setText(isolated(QFontMetrics(m_name->font()).elidedText(name, Qt::ElideRight, nameWidth)));
}

bool WDownload::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::FontChange)
        elideName();
    return QWidget::eventFilter(watched, event);
}

QString WDownload::fileName() const
{
    return mediaFileName(mid, low);
}

void WDownload::ensureSpinner()
{
    if (m_spinner)
        return;
    m_spinner = new WLoad(this, 14, 3, 8, QColor(QStringLiteral("#FFF")));
    layout()->addWidget(m_spinner);
}

void WDownload::Busy()
{
    if (m_errorIcon)
        m_errorIcon->hide();
    ensureSpinner();
    m_spinner->setProgress(0);
    describe();
}

void WDownload::Fail(int error, int fileError)
{
    if (m_errorIcon)
        m_errorIcon->hide();
    // A failure may arrive without an earlier Busy(). Making the spinner here also puts it in the
    // layout before the icon.
    ensureSpinner();
    m_spinner->setProgress(1);
    this->error = error;
    // Zero and negative codes end the activity without an icon or a log line; the icon of an
    // earlier failure is already hidden above.
    if (error <= 0) {
        describe();
        return;
    }
    if (!m_errorIcon) {
        m_errorIcon = new QLabel(this);
        m_errorIcon->setPixmap(QIcon(QStringLiteral(":/img/error.svg")).pixmap(16, 16));
        m_errorIcon->setContentsMargins(0, 0, 0, 2);
        layout()->addWidget(m_errorIcon);
    }
    const QString text = errorText(error, fileError);
    qCWarning(logDownloads).noquote() << QStringLiteral("download %1 failed with %2 (file error %3): %4")
                                             .arg(fileName(), QString::number(error), QString::number(fileError), text);
    m_errorIcon->setToolTip(text);
    // Shown before describe(), which leaves out a hidden icon.
    m_errorIcon->show();
    describe();
}

void WDownload::ClearError()
{
    error = 0;
    if (m_errorIcon)
        m_errorIcon->hide();
    describe();
}

void WDownload::SetPercent(double fraction)
{
    // The conversion drops the fraction instead of rounding: 0.426 gives "42%".
    m_percent->setText(QString::number(int(fraction * 100)) + QLatin1Char('%'));
    describe();
}

QString WDownload::errorText(int error, int fileError)
{
    switch (error) {
    case QueueError::NoSpace:
        return tr("File Space.");
    case QueueError::FileOpen:
        return tr("File Open %1.").arg(fileError);
    case QueueError::FileWrite:
        return tr("File Write %1.").arg(fileError);
    case QueueError::CourseMissing:
        return tr("The course of this file is no longer in the library.");
    case QueueError::Stalled:
        return tr("The server sent nothing more of this file after many tries.");
    case QueueError::Unverified:
        return tr("The file does not match the publisher's copy.");
    default:
        return QString();
    }
}
