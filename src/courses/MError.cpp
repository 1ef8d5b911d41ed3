/*
 * Builds the error card once and refills it for each kind of error. Show turns a kind, code and
 * text into a message, a set of buttons and a help page, and present puts these on the widgets,
 * logs the card and shows it. Retry, redownload and exam leave as signals for the owner to act on,
 * while the help button opens its page directly.
 */
#include "courses/MError.h"

#include "courses/IconTable.h"
#include "platform/Log.h"
#include "resources/Codes.h"
#include "store/Settings.h"
#include "widgets/Accessible.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

MError::MError(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("MError"));
    m_errorIcon = QIcon(QStringLiteral(":/img/error.svg")).pixmap(80, 80);
    m_warningIcon = QIcon(QStringLiteral(":/img/errory.svg")).pixmap(80, 80);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *card = new QWidget(this);
    card->setMaximumSize(350, 210);
    // With the size hint ignored, the card takes the room the layout gives it, up to its maximum,
    // and a long message cannot force the overlay wider.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    outer->addWidget(card);

    auto *column = new QVBoxLayout(card);
    column->setSpacing(15);
    column->setContentsMargins(8, 8, 8, 8);
    column->addStretch();
    m_icon = new QLabel(card);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_message = new QLabel(card);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("font-size: 14px"));
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message);

    m_foot = new QWidget(card);
    m_foot->setObjectName(QStringLiteral("Foot"));
    // The style sheet paints the foot's box.
    m_foot->setAttribute(Qt::WA_StyledBackground);
    auto *footLayout = new QHBoxLayout(m_foot);
    footLayout->setContentsMargins(5, 0, 5, 0);
    auto *strip = new QWidget(m_foot);
    strip->setObjectName(QStringLiteral("Btns"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setCursor(Qt::PointingHandCursor);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(1);
    m_redownload = new QPushButton(tr("Redownload"), strip);
    m_retry = new QPushButton(tr("Retry"), strip);
    m_exam = new QPushButton(tr("Go to Exam"), strip);
    // This button has no text of its own yet; present sets it with each card that offers help.
    m_help = new QPushButton(strip);
    for (QPushButton *b : {m_redownload, m_retry, m_exam, m_help})
        stripLayout->addWidget(b);
    footLayout->addWidget(strip);
    column->addWidget(m_foot);
    column->addStretch();

    // Readers announce the card as an alert when it shows, by its message.
    Accessible::setRole(this, QAccessible::AlertMessage);

    connect(m_retry, &QPushButton::clicked, this, &MError::retry);
    connect(m_redownload, &QPushButton::clicked, this, &MError::redownload);
    connect(m_exam, &QPushButton::clicked, this, &MError::exam);
    // The address is put together at the click, so it follows the card shown then and the current
    // helpBase.
    connect(m_help, &QPushButton::clicked, this, [this] { openExternal(QUrl(helpAddress())); });
    hide();
}

static QString helpPage(const QString &fragment)
{
    return QStringLiteral("https://") + Settings::get().helpBase + QStringLiteral("/player/help/") + fragment;
}

// The ".." climbs out of help/, so the address leads to /player/ at the anchor p1.
static QString newVersionFragment()
{
    return QStringLiteral("../#p%1").arg(1);
}

QString MError::helpAddress() const
{
    return helpPage(m_fragment);
}

QString MError::newVersionAddress()
{
    return helpPage(newVersionFragment());
}

void MError::Show(int kind, int code, const QString &text)
{
    // The kind and code are stored before present is called, because present picks the log level
    // and writes the numbers from them.
    m_warningShown = kind == ErrorKind::NewVersion;
    m_kind = kind;
    m_code = code;
    m_icon->setPixmap(m_warningShown ? m_warningIcon : m_errorIcon);
    // The multi-argument arg() takes strings, so the code is converted beforehand.
    const QString number = QString::number(code);
    const QString newVersion = newVersionFragment();

    // Messages take their arguments through one multi-argument arg(), so a translation may
    // order the placeholders freely and a text holding "%2" is never filled again.
    switch (kind) {
    // Hiding leaves the message and buttons as they were and writes nothing to the log.
    case ErrorKind::None:
        hide();
        return;
    case ErrorKind::NewVersion:
        // QT_TR_NOOP just marks the label for the translators; present looks up the translation
        // when it sets the button's text.
        present(tr("App UpNew."), 0, QT_TR_NOOP("App DL"), newVersion);
        return;
    case ErrorKind::AudioOutput:
        present(tr("App Aduio %1.").arg(number), 0, QT_TR_NOOP("Err Help"), QStringLiteral("settings#aud-err"));
        return;
    case ErrorKind::ExamGate:
        present(tr("App Exam."), Exam);
        return;
    case ErrorKind::FileOpen:
        present(tr("File Open %1.").arg(number), Retry, QT_TR_NOOP("Err Help"), QStringLiteral("errors#fopen"));
        return;
    case ErrorKind::FileRead:
        present(tr("File Read %1.").arg(number), Retry, QT_TR_NOOP("Err Help"), QStringLiteral("errors#fread"));
        return;
    case ErrorKind::FileWrite:
        present(tr("File Write %1.").arg(number), Retry, QT_TR_NOOP("Err Help"), QStringLiteral("errors#fwrite"));
        return;
    case ErrorKind::FileSpace:
        // Here the text fills the left side of the comparison and the code the right: text "10 MB"
        // and code 20 give "10 MB < 20".
        present(tr("File Space %1 < %2.").arg(text, number), Retry, QT_TR_NOOP("Err Help"),
                QStringLiteral("errors#fspace"));
        return;
    case ErrorKind::FetchStalled:
        present(tr("DL Stalled."), Retry);
        return;
    case ErrorKind::FetchUnverified:
        present(tr("DL Unverified."), Retry);
        return;
    // Offers the same download page as NewVersion, but with the error icon and a warning in the
    // log.
    case ErrorKind::VersionUnsupported:
        present(tr("App UpReq."), 0, QT_TR_NOOP("App DL"), newVersion);
        return;
    case ErrorKind::ServerUnknownFile:
        // With neither buttons nor a help label, present hides the whole foot and the message
        // stands alone.
        present(tr("DL Unknown."), 0);
        return;
    case ErrorKind::ServerNeedsUpdate:
        present(tr("DL UpReq."), 0, QT_TR_NOOP("App DL"), newVersion);
        return;
    case ErrorKind::ServerIncomplete:
        present(tr("DL Incomplete."), 0);
        return;
    default:
        break;
    }
    // Kinds from FirstStage up share one message that shows the kind and the negated code: code -5
    // ends the pair in "-5". The code is widened before the negation because the smallest int has
    // no positive counterpart. Kinds with a case of their own have returned above, so this test
    // does not see them.
    if (kind >= ErrorKind::FirstStage) {
        const QString pair = QStringLiteral("%1-%2").arg(kind).arg(-qint64(code));
        present(tr("App Play %1.").arg(pair), Retry | Redownload);
    } else if (!text.isEmpty()) {
        // A kind without a message of its own shows the caller's text as it stands; the numbers
        // appear when there is none.
        present(text, 0);
    } else {
        present(tr("Unknown Error %1-%2.").arg(QString::number(kind), number), 0);
    }
}

// Sets every button's visibility anew, so nothing of the previous card remains. `buttons` is a
// mask of Button values: Retry | Redownload is 3, which shows these two and hides the exam button.
void MError::present(const QString &message, int buttons, const QString &helpLabel, const QString &fragment)
{
    m_foot->setVisible(buttons != 0 || !helpLabel.isEmpty());
    m_message->setText(message);
    // The card is announced by its accessible name, so the name must be in place before show().
    setAccessibleName(Accessible::plainText(message));
    m_retry->setVisible(buttons & Retry);
    m_redownload->setVisible(buttons & Redownload);
    m_exam->setVisible(buttons & Exam);
    if (!helpLabel.isEmpty()) {
        m_help->setText(tr(helpLabel.toUtf8().constData()));
        m_help->setVisible(true);
        // Kept for helpAddress, which the help button's click reads later.
        m_fragment = fragment;
    } else {
        m_help->setVisible(false);
    }
    // Every card the user sees is in the log once, here, with its numbers: the parts that
    // raise it do not log it themselves. The news of a new version is no failure.
    const QString line = QStringLiteral("error card %1 (code %2): %3")
                             .arg(QString::number(m_kind), QString::number(m_code), message);
    if (m_kind == ErrorKind::NewVersion)
        qCInfo(logApp).noquote() << line;
    else
        qCWarning(logApp).noquote() << line;
    // Its place in the media area's stack stays: the title bar lies above it.
    show();
}
