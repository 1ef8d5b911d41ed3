/*
 * Builds one row of a course page and keeps its marks up to date. The constructor sets up the
 * header and the state line, while the description waits until it is first needed. ProgressBoard's
 * changed signal runs refreshMarks, which shows a lock while the row's gate exam is not passed; an
 * exam row adds its own result and a retake countdown. A left click hands the row to the host.
 */
#include "courses/WContent.h"

#include "courses/CourseDoc.h"
#include "courses/CourseHost.h"
#include "courses/IconTable.h"
#include "courses/ProgressBoard.h"
#include "courses/WSegment.h"
#include "resources/BuildSettings.h"
#include "widgets/Accessible.h"
#include "store/ItemMetas.h"
#include "widgets/Bidi.h"
#include "widgets/LElide.h"
#include "widgets/LRich.h"
#include "widgets/UiContext.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QDateTime>
#include <QTimer>
#include <QTextDocumentFragment>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

// Minutes as seconds; a count past the int range stands for "too long to show".
static int minutesToSeconds(int minutes)
{
    // Widened first, so the product cannot overflow: 40,000,000 minutes give 2,400,000,000
    // seconds, past INT_MAX, and formatDuration turns the INT_MAX returned instead into an empty
    // text.
    const qint64 s = qint64(minutes) * 60;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : int(s);
}

QString WContent::formatDuration(int seconds)
{
    // QTime wraps at midnight, so a day or more would come out as a short time.
    if (seconds < 0 || seconds >= 24 * 3600)
        return QString();
    // Drops a zero hour and the leading zero of the minutes after it: 330 seconds go from 0:05:30
    // to 5:30 and 45 seconds from 0:00:45 to 0:45, while 3930 seconds stay 1:05:30.
    static const QRegularExpression leading(QStringLiteral("^0:0?"));
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("h:mm:ss")).remove(leading);
}

// Reads the markup as rich text first, so tags around nothing but spaces count as blank, and so
// does a description that is only a picture.
bool WContent::isBlank(const QString &html)
{
    QString plain = QTextDocumentFragment::fromHtml(html).toPlainText();
    plain.remove(QRegularExpression(QStringLiteral("\\s")));
    // The fragment turns images and other objects into U+FFFC; they are not text either.
    plain.remove(QChar(QChar::ObjectReplacementCharacter));
    return plain.isEmpty();
}

QString WContent::descriptionMarkup(const QString &desc, bool withMark)
{
    return QStringLiteral("<style>a {color: ") + QLatin1String(Build::linkColor)
           + QStringLiteral("}</style><div style='line-height: 1.1;'>") + (withMark ? directionMark() : QString())
           + isolated(desc) + QStringLiteral("</div>");
}

// The state line reads like the time beside it, on the current row's highlight too.
static QString stateStyle(bool current)
{
    const QString colour = current ? QStringLiteral("; color: ") + QLatin1String(Build::highlightTextColor) : QString();
    return QStringLiteral("QLabel {font-size: 11px") + colour + QStringLiteral("}");
}

WContent::WContent(int kind, int number, const QJsonObject &element, WSegment *segment, WExam *gate,
                   CourseHost *host, int shownSeconds, const QString &folder)
    : number(number)
    , kind(kind)
    , seconds(shownSeconds)
    , gate(gate)
    , segment(segment)
    , host(host)
{
    idText = Doc::stringAt(element, "_id");
    itemId = Doc::idBytes(idText);
    const QString name = Doc::stringAt(element, "name");
    const QString desc = Doc::stringAt(element, "desc");
    searchName = name.toLower();
    searchDesc = desc.toLower();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 6, 15, 6);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_lock = new QLabel(header);
    m_lock->setObjectName(QStringLiteral("lock"));
    m_lock->setPixmap(iconTable().value(QStringLiteral("lock")));
    m_lock->hide();
    row->addWidget(m_lock);
    // The number goes inside the isolate: "1. Welcome" reads as one title either way.
    m_title = new LElide(directionMark() + isolated(elideTitle(QString::number(number) + QStringLiteral(". ") + name)),
                         header);
    m_title->setObjectName(QStringLiteral("name"));
    // A title is shown as written, even when it looks like markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setToolTip(plainToolTip(name));
    row->addWidget(m_title);
    row->addStretch();
    // Zero leaves m_time null, which describe checks. A length formatDuration cannot show still
    // gets a label, with empty text.
    if (shownSeconds != 0) {
        m_time = new QLabel(formatDuration(shownSeconds), header);
        m_time->setObjectName(QStringLiteral("time"));
        m_time->setContentsMargins(4, 3, 4, 0);
        row->addWidget(m_time);
    }
    m_icon = new QLabel(header);
    m_icon->setPixmap(iconTable().value(Doc::stringAt(element, "type")));
    row->addWidget(m_icon);
    column->addWidget(header);
    // A line of its own under the title: a countdown in a narrow side bar stays readable.
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("state"));
    m_state->setContentsMargins(0, 2, 0, 0);
    m_state->setStyleSheet(stateStyle(false));
    m_state->hide();
    column->addWidget(m_state);

    // Descriptions show only on the current row: their rich text is read when first needed.
    m_descText = desc;
    m_folder = folder;
    describe(Doc::stringAt(element, "type"), QString::number(number) + QStringLiteral(". ") + name);
    connect(ProgressBoard::get(), &ProgressBoard::changed, this, &WContent::refreshMarks);
    // During construction this runs the WContent version even for an exam row; WExam's constructor
    // calls its own once its fields are set.
    refreshMarks();
}

// Makes the label at the first call and returns the same one after that, or null for a blank
// description. m_descMade is kept apart from m_desc so that a blank text is parsed once, not at
// each call.
LRich *WContent::descLabel()
{
    if (m_descMade)
        return m_desc;
    m_descMade = true;
    if (!isBlank(m_descText)) {
        m_desc = new LRich(descriptionMarkup(m_descText, true),
                           m_folder.isEmpty() ? QString() : Doc::pictureFolder(m_folder), this);
        m_desc->setObjectName(QStringLiteral("desc"));
        m_desc->setWordWrap(true);
        connect(m_desc, &QLabel::linkActivated, this, [](const QString &link) { openCourseLink(QUrl(link)); });
        m_desc->setContentsMargins(0, 5, 0, 0);
        m_desc->setVisible(m_current);
        layout()->addWidget(m_desc);
    }
    m_descText.clear();
    m_folder.clear();
    return m_desc;
}

void WContent::describe(const QString &type, const QString &title)
{
    // A reader says "3. Sampling, button, Video, 5:30".
    Accessible::markClickable(this);
    setAccessibleName(Accessible::withoutMarks(title));
    m_title->setAccessibleName(accessibleName()); // without the direction marks it is shown with
    QString kind;
    if (type == QLatin1String("vid"))
        kind = tr("Video");
    else if (type == QLatin1String("aud"))
        kind = tr("Audio");
    else if (type == QLatin1String("exm"))
        kind = tr("Exam");
    else
        kind = tr("Text");
    setAccessibleDescription(m_time ? tr("Row Description %1 %2").arg(kind, m_time->text()) : kind);
}

void WContent::refreshMarks()
{
    // The gate row's own state is the one the page opens items by.
    const bool locked = gate && !gate->passed;
    m_lock->setVisible(locked);
    // Apart from the title, on whichever side the title follows it.
    const bool rtl = !UiContext::get().ltr;
    m_lock->setContentsMargins(rtl ? 5 : 0, 0, rtl ? 0 : 5, 0);
    const ProgressBoard *board = ProgressBoard::get();
    const int index = board->indexOf(gate ? gate->itemId : QByteArray());
    const QString exam = index >= 0 ? isolated(board->progress().order().at(index).name) : QString();
    // A locked row whose gate the board does not list keeps its lock but gets no tooltip, as there
    // is no exam name to put in it.
    m_lock->setToolTip(locked && index >= 0 ? tr("Opens once %1 is passed.").arg(exam) : QString());
}

void WContent::SetCurrent(bool on)
{
    m_current = on;
    // The state label carries its own sheet, because the row's sheet below colours only the labels
    // it lists by object name. A label renamed in the constructor or in descLabel would lose its
    // highlight.
    m_state->setStyleSheet(stateStyle(on));
    if (on) {
        setStyleSheet(QStringLiteral("WContent {background: ") + QLatin1String(Build::highlightColor)
                      + QStringLiteral("} #name {font-weight: bold} #desc, #time, #name {color: ")
                      + QLatin1String(Build::highlightTextColor) + QStringLiteral("}"));
    } else {
        setStyleSheet(QString());
    }
    // A row that was never current may have no description label yet, and turning it off must not
    // make one.
    if (on || m_desc) {
        if (LRich *desc = descLabel())
            desc->setVisible(on);
    }
    if (segment)
        segment->holdCurrent(on);
}

// The text must come in lower case, as it is compared unchanged with lower-cased fields.
// SCourse::matches applies the same rule to unbuilt rows; if the two differed, unbuiltMatch would
// report rows that hide once they are built.
bool WContent::Filter(const QString &text)
{
    const bool visible = text.isEmpty() || searchName.contains(text) || searchDesc.contains(text);
    setVisible(visible);
    return visible;
}

void WContent::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && host)
        host->OpenItem(this);
    else
        WSearch::mouseReleaseEvent(event);
}

WText::WText(int number, const QJsonObject &element, WSegment *segment, WExam *gate, const QString &folder,
             CourseHost *host)
    : WContent(RowKind::Text, number, element, segment, gate, host, minutesToSeconds(Doc::intAt(element, "time")),
               folder)
    , folder(folder)
{
    // The page's pictures are addressed as /img/<name>.
    text = Doc::stringAt(element, "text");
    // Puts the absolute picture folder in place of the prefix, so /img/a.png becomes that folder
    // followed by /a.png.
    text.replace(QStringLiteral("/img"), QDir(Doc::pictureFolder(folder)).absolutePath());
}

// The base class gets the duration in seconds and makes the time label from it before this body
// runs, so giving seconds a value in minutes below leaves the label as it is. The rows behind this
// gate read passed for their lock.
WExam::WExam(int number, const QJsonObject &element, WSegment *segment, WExam *gate, bool passed,
             CourseHost *host, const QString &folder)
    : WContent(RowKind::Exam, number, element, segment, gate, host,
               minutesToSeconds(Doc::intAt(Doc::objectAt(element, "exam"), "time")), folder)
    , passed(passed)
{
    const QJsonObject exam = Doc::objectAt(element, "exam");
    questions = Doc::arrayAt(element, "items");
    count = questions.size();
    mark = Doc::intAt(exam, "mark");
    time = Doc::intAt(exam, "time");
    wait = Doc::intAt(exam, "wait");
    preq = Doc::intAt(exam, "preq") != 0;
    online = Doc::intAt(exam, "online") != 0;
    // The exam overlay reads the duration in minutes.
    seconds = time;
    // Must exist before refreshMarks, which starts it for a countdown and stops it otherwise.
    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &WExam::refreshMarks);
    refreshMarks();
}

// Splits off whole days, for which formatDuration would return nothing: 100000 seconds are 1 day
// and 13600 seconds, so the parts are 1 and 3:46:40. A negative rest counts as zero.
QString WExam::formatLeft(qint64 seconds)
{
    const qint64 day = 24 * 3600;
    if (seconds < day)
        return formatDuration(int(std::max<qint64>(seconds, 0)));
    const QString rest = QTime(0, 0).addSecs(int(seconds % day)).toString(QStringLiteral("h:mm:ss"));
    return tr("%1 d %2").arg(seconds / day).arg(rest);
}

void WExam::refreshMarks()
{
    WContent::refreshMarks();
    // During an attempt its start is on record as a failure: the row keeps what it said.
    if (active)
        return;
    const ProgressBoard *board = ProgressBoard::get();
    // Like the other marks, only for the course the board shows.
    if (board->indexOf(itemId) < 0) {
        // A countdown may still be running from when the board listed this exam; without the stop
        // its timer would go on for a hidden line.
        stateLabel()->hide();
        m_tick->stop();
        return;
    }
    QString state;
    qint64 left = 0;
    if (passed || board->progress().passed(board->indexOf(itemId))) {
        state = tr("Passed");
    } else if (const qint64 failedAt = ItemMetas::lastExamFailure(itemId)) {
        // The wait is in minutes, the times in seconds: with a wait of 30 and a failure 600
        // seconds ago, 1800 less 600 leaves 1200, shown as 20:00. Zero or less means that no wait
        // is left, and the line gives the failure alone.
        left = wait > 0 ? failedAt + qint64(wait) * 60 - QDateTime::currentSecsSinceEpoch() : 0;
        state = left > 0 ? tr("Failed, retake in %1").arg(formatLeft(left)) : tr("Failed");
    } else {
        state = tr("Not taken");
    }
    stateLabel()->setText(state);
    stateLabel()->show();
    // Each tick comes back through this method, so the one that finds the wait over writes the
    // plain text and stops the timer.
    if (left > 0 && !m_tick->isActive())
        m_tick->start();
    else if (left <= 0)
        m_tick->stop();
}
