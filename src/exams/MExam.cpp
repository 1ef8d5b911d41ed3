#include "exams/MExam.h"

#include "courses/WContent.h"
#include "exams/BLoad.h"
#include "exams/WQuestion.h"
#include "platform/Log.h"
#include "store/ItemMetas.h"
#include "widgets/Accessible.h"
#include "widgets/Bidi.h"
#include "widgets/LRich.h"
#include "widgets/UiContext.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

// The result sits in a coloured block; the sentence itself comes from the table.
static QString resultMarkup(const QString &color, const QString &sentence)
{
    return QStringLiteral("<div style='color:%1'>").arg(color) + sentence + QStringLiteral("</div>");
}

// Left-to-right or right-to-left mark, as the interface runs.
static QChar interfaceMark()
{
    return directionMarkFor(UiContext::get().ltr);
}

static QByteArray twelve(QByteArray bytes)
{
    bytes.truncate(12);
    return bytes + QByteArray(12 - bytes.size(), '\0');
}

// Halves away from zero.
static qint64 roundDiv(qint64 a, qint64 b)
{
    return qint64(std::llround(double(a) / double(b)));
}

QString MExam::formatClock(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString MExam::formatWait(qint64 left)
{
    QString text;
    if (left >= 86400)
        text += QStringLiteral("%1d/").arg(left / 86400);
    if (left >= 3600)
        text += QStringLiteral("%1:").arg(left % 86400 / 3600);
    if (left >= 60)
        text += QStringLiteral("%1:").arg(left % 3600 / 60);
    return text + QString::number(left % 60);
}

QString MExam::retakeText(int wait)
{
    if (wait <= 60)
        return tr("%n Minutes", nullptr, wait);
    if (wait <= 1440)
        return tr("%n Hours", nullptr, int(roundDiv(wait, 60)));
    return tr("%n Days", nullptr, int(roundDiv(wait, 1440)));
}

QString MExam::rulesText(bool passed, bool preq, int mark, int time, int wait)
{
    // Glyphs of the private-use area of the bold face: the rule icons.
    const QString plain = QStringLiteral("<span style='white-space: nowrap'>");
    auto span = [](const QString &opening, QChar glyph, const QString &text) {
        return opening + glyph + QLatin1Char(' ') + text + QStringLiteral("</span>");
    };
    QStringList spans;
    if (passed)
        spans << span(QStringLiteral("<span style='white-space: nowrap; color: #098;'>"), QChar(0xE004),
                      tr("Rule Passed"));
    if (preq)
        spans << span(QStringLiteral("<span style='white-space: nowrap; color: #B05;'>"), QChar(0xE001),
                      tr("Rule Prerequisite"));
    if (mark != 0)
        spans << span(plain, QChar(0xE002), tr("Rule Mark %1").arg(mark));
    if (time > 0)
        spans << span(plain, QChar(0xE000), tr("Rule Time %1").arg(tr("%n Minutes", nullptr, time)));
    if (wait > 0)
        spans << span(plain, QChar(0xE003), tr("Rule Retake %1").arg(retakeText(wait)));
    if (spans.isEmpty())
        return QString();
    return QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>") + interfaceMark()
           + spans.join(QStringLiteral("     ")) + QStringLiteral("</div>");
}

int MExam::percent(int correct, int count)
{
    if (count <= 0)
        return 100;
    // round(c * 100 / count) with halves up, in integers.
    return int((qint64(correct) * 200 + count) / (qint64(count) * 2));
}

QByteArray MExam::resultMessage(const QByteArray &examId, const QList<WQuestion *> &questions)
{
    int correct = 0;
    QByteArray answers;
    for (const WQuestion *question : questions) {
        const int answer = question->answer();
        if (answer < 0)
            continue;
        if (answer == 0)
            ++correct;
        answers += question->id();
        answers += char(answer);
    }
    return twelve(examId) + char(correct & 0xFF) + answers;
}

QString MExam::contentStyle()
{
    return QStringLiteral(
        "QLabel {color: #333; font-size: 15px;}"
        "QRadioButton {color: #555; font-size: 13px;}"
        "QRadioButton::indicator::unchecked, QRadioButton::indicator::checked {border: 2px solid #AAA}"
        "QGroupBox {border: 0}"
        "BLoad {background: #409; border-radius: 5px}"
        "BLoad QLabel {color: #FFF; font-weight: bold}"
        "#question {border-top: 1px dotted #666}"
        "#image {border: 1px solid #999}"
        "#feature {color: #555; font-weight: bold; padding-top: 10px; font-size: 14px;}"
        "#result {font-size: 14px; font-weight: bold}"
        "#error {color: #B05; font-size: 14px; font-weight: bold}"
        "#head {background: #EEE; border-radius: 3px}");
}

MExam::MExam(QWidget *parent)
    : QScrollArea(parent)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    setStyleSheet(QStringLiteral("QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // The exam reads in the interface's direction.
    setLayoutDirection(UiContext::get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    // Tab goes to the exam's controls, which scroll into view; the pane itself would be a stop
    // that shows nothing.
    setFocusPolicy(Qt::ClickFocus);
    // Over the picture the exam is a pane of its own; a reader names it by the exam's title.
    Accessible::setRole(this, QAccessible::Dialog);

    m_clockLabel = new QLabel(QStringLiteral("00:00:00"), this);
    m_clockLabel->setObjectName(QStringLiteral("timer"));
    m_clockLabel->setStyleSheet(QStringLiteral(
        "background: rgba(0,0,0,0.4); color: #FFF; font-size: 15px; font-weight: bold; border-radius: 3px"));
    m_clockLabel->setFixedHeight(34);
    m_clockLabel->setContentsMargins(15, 0, 15, 0);
    m_clockLabel->adjustSize();
    m_clockLabel->hide();
    setFloatingBars(0, 0);
}

void MExam::setFloatingBars(int top, int bottom)
{
    // The content scrolls between the bands, so nothing floating over them covers it.
    setViewportMargins(0, top, 0, qMax(bottom, clockRoom));
}

MExam::~MExam() = default;

qint64 MExam::now() const
{
    return m_clock();
}

void MExam::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    m_clockLabel->move(18, height() - clockRoom + 1);
}

void MExam::wheelEvent(QWheelEvent *event)
{
    QScrollArea::wheelEvent(event);
    // A wheel turned past either end would reach the media area, which takes it for volume.
    event->accept();
}

void MExam::ShowItem(QObject *item)
{
    if (auto *exam = qobject_cast<WExam *>(item))
        Show(exam);
}

void MExam::Show(WExam *exam)
{
    if (!exam)
        return;
    if (exam == m_current && m_content) {
        for (WQuestion *question : qAsConst(m_questions))
            question->clear();
        show();
        return;
    }

    // Only an exam that is not running should be left this way; should one be left running,
    // it must not keep the main window's guard closed.
    if (m_current && m_active) {
        m_current->active = false;
        emit AttemptEnded(m_current);
    }
    m_active = false;
    m_clockLabel->hide();
    if (QWidget *old = takeWidget())
        old->deleteLater(); // the call may come from inside it
    m_questions.clear();
    m_waiting = false;
    ++m_build;

    m_current = exam;
    m_id = twelve(exam->itemId);
    m_mark = exam->mark;
    m_time = exam->time;
    m_wait = exam->wait;
    m_online = exam->online;
    m_passed = exam->passed;
    build();

    show();
    m_clockTimer = new QTimer(m_content);
    m_clockTimer->setInterval(1000);
    m_clockTimer->setTimerType(Qt::VeryCoarseTimer);
    m_waitTimer = new QTimer(m_content);
    m_waitTimer->setInterval(1000);
    m_waitTimer->setTimerType(Qt::VeryCoarseTimer);
    connect(m_end, &BLoad::Clicked, this, &MExam::Finish);
    connect(m_start, &BLoad::Clicked, this, &MExam::startClicked);

    // Retake state: the last failure, if any, and the wait that follows it. Without a
    // stored failure (or when it cannot be read) the first attempt is allowed, however long
    // the wait.
    const qint64 last = lastFailure();
    const qint64 remaining = last > 0 && m_wait > 0 ? qint64(m_wait) * 60 + last - now() : 0;
    if (remaining < 1)
        m_start->show();
    else
        Wait(remaining);
}

void MExam::build()
{
    m_content = new QWidget;
    m_content->setStyleSheet(contentStyle());
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(5);

    auto *head = new QWidget(m_content);
    head->setObjectName(QStringLiteral("head"));
    head->setAttribute(Qt::WA_StyledBackground);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(20, 20, 20, 20);
    headColumn->setSpacing(0);
    m_title = new LRich(QStringLiteral("<div style='font-size: 18px; font-weight: bold; text-align: center'>")
                            + isolated(m_current->searchName) + QStringLiteral("</div>"),
                        m_folder, head);
    m_title->setWordWrap(true);
    headColumn->addWidget(m_title);
    setAccessibleName(m_title->accessibleName());
    const QString rules = rulesText(m_passed, m_current->preq, m_mark, m_time, m_wait);
    m_rules = nullptr;
    if (!rules.isEmpty()) {
        m_rules = new QLabel(rules, head);
        m_rules->setObjectName(QStringLiteral("feature"));
        m_rules->setTextFormat(Qt::RichText);
        m_rules->setWordWrap(true);
        headColumn->addWidget(m_rules);
    }
    column->addWidget(head);

    m_box = new QWidget(m_content);
    m_box->hide();
    auto *boxColumn = new QVBoxLayout(m_box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(0);
    const QJsonArray items = m_current->questions;
    for (int i = 0; i < items.size(); ++i) {
        auto *question = new WQuestion(i + 1, items.at(i).toObject(), m_folder, m_box);
        // The dotted line separates questions; the first has nothing above it.
        if (i == 0)
            question->setObjectName(QString());
        question->setAttribute(Qt::WA_StyledBackground);
        boxColumn->addWidget(question);
        m_questions.append(question);
    }
    column->addWidget(m_box);

    m_end = new BLoad(QT_TRANSLATE_NOOP("MExam", "End Exam"), m_content);
    m_end->hide();
    column->addWidget(m_end);
    m_start = new BLoad(QT_TRANSLATE_NOOP("MExam", "Start Exam"), m_content);
    m_start->hide();
    column->addWidget(m_start);

    column->addSpacing(5);
    auto label = [this, column](const char *name, const QString &text) {
        auto *l = new QLabel(text, m_content);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        l->hide();
        column->addWidget(l);
        return l;
    };
    m_serverError = label("error", tr("Exam Server Error."));
    m_timeUp = label("error", tr("Exam Time Up."));
    m_result = label("result", QString());
    m_result->setTextFormat(Qt::RichText);
    m_countdown = label("error", QString());
    column->addStretch();

    setWidget(m_content);
}

void MExam::startClicked()
{
    if (m_passed || !m_online)
        Begin();
    else
        Check();
}

void MExam::Check()
{
    m_start->Busy(true);
    m_serverError->hide();
    const quint64 build = m_build;
    QPointer<MExam> self(this);
    CheckDone done = [self, build](int error, int wait) {
        if (self && self->m_build == build)
            self->checked(error, wait);
    };
    if (m_check)
        m_check(m_id, done);
    else
        done(-1, 0); // nobody to ask: as if the server could not be reached
}

void MExam::checked(int error, int wait)
{
    m_start->Busy(false);
    if (error != 0) {
        qCWarning(logExams) << "exam" << m_id.toHex() << "not started: the home server's check failed with" << error;
        m_serverError->show();
        return;
    }
    // A negative wait is no wait: the local retake state agrees with that.
    if (wait <= 0) {
        // The learner may have gone to another item meanwhile; an attempt nobody sees would
        // run its clock and hold the main window's guard closed.
        if (isVisible())
            Begin();
        return;
    }
    storeFailure(now() - (qint64(m_wait) * 60 - wait));
    Wait(wait);
}

void MExam::Begin()
{
    for (WQuestion *question : qAsConst(m_questions))
        question->clear();
    m_active = true;
    if (m_current)
        m_current->active = true;
    // Until it ends, the attempt counts as failed at its start: a program killed or closed
    // by force meanwhile leaves the retake wait in place. Finish overwrites the time with the
    // failure's, or clears it with a pass.
    if (!m_passed && m_wait > 0)
        storeFailure(now());
    m_box->show();
    m_result->hide();
    m_timeUp->hide();
    m_end->show();
    m_start->hide();
    // A limit of 0 or less is no limit.
    if (m_time > 0) {
        m_counter = qint64(m_time) * 60;
        setClockText(m_counter);
        m_clockLabel->show();
        m_clockLabel->raise();
        disconnect(m_clockTimer, nullptr, this, nullptr);
        connect(m_clockTimer, &QTimer::timeout, this, &MExam::clockTick);
        m_clockTimer->start();
    }
}

void MExam::setClockText(qint64 seconds)
{
    m_clockLabel->setText(formatClock(seconds));
    m_clockLabel->adjustSize();
}

void MExam::clockTick()
{
    if (!m_active || m_time <= 0)
        return;
    setClockText(m_counter);
    --m_counter;
    // The tick that showed 00:00:00 ends the attempt.
    if (m_counter == -1) {
        m_timeUp->show();
        emit m_end->Clicked();
    }
}

void MExam::Finish()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_current)
        m_current->active = false;
    m_clockTimer->stop();
    m_clockLabel->hide();
    m_box->hide();
    m_end->hide();
    m_result->show();

    int correct = 0;
    for (const WQuestion *question : qAsConst(m_questions))
        if (question->answer() == 0)
            ++correct;
    const int shown = m_questions.size();
    const bool passedNow = percent(correct, shown) >= m_mark;
    const bool passedBefore = m_passed;
    qCDebug(logExams) << "exam" << m_id.toHex() << "ended:" << correct << "of" << shown << "correct,"
                      << (passedNow ? "passed" : "failed");

    if (!passedNow) {
        m_result->setText(resultMarkup(QStringLiteral("#B05"), tr("Exam Failed %1 %2.").arg(correct).arg(shown)));
        if (!passedBefore && m_wait > 0) {
            storeFailure(now());
            Wait(qint64(m_wait) * 60);
        } else {
            m_start->show();
        }
    } else {
        if (!passedBefore)
            ItemMetas::clearExamFailure(m_id);
        m_result->setText(resultMarkup(QStringLiteral("#098"), tr("Exam Passed %1 %2.").arg(correct).arg(shown)));
        // The review: the learner's choices, every correct option in green.
        m_box->setStyleSheet(QStringLiteral("#answer {color: #098}"));
        m_box->show();
    }

    if (!passedBefore && (passedNow || m_online)) {
        m_passed = passedNow;
        if (m_current) {
            m_current->passed = passedNow;
            emit ExamDone(m_current, resultMessage(m_id, m_questions));
        }
    }
    if (m_current)
        emit AttemptEnded(m_current);
}

void MExam::Wait(qint64 seconds)
{
    m_start->hide();
    m_countdown->show();
    m_waiting = true;
    m_left = seconds;
    waitTick();
    if (m_left <= 0)
        return; // already over
    disconnect(m_waitTimer, nullptr, this, nullptr);
    connect(m_waitTimer, &QTimer::timeout, this, &MExam::waitTick);
    m_waitTimer->start();
}

void MExam::waitTick()
{
    if (!m_waiting)
        return;
    m_countdown->setText(tr("Exam Retake In %1").arg(formatWait(m_left)));
    --m_left;
    if (m_left <= 0) {
        m_waiting = false;
        m_waitTimer->stop();
        disconnect(m_waitTimer, nullptr, this, nullptr);
        m_result->hide();
        m_timeUp->hide();
        m_countdown->hide();
        m_start->show();
    }
}

// Store errors are ignored here, and so is a store that was never opened: a failed read
// counts as no earlier attempt, a failed write only allows the next attempt sooner.
qint64 MExam::lastFailure() const
{
    return ItemMetas::lastExamFailure(m_id);
}

void MExam::storeFailure(qint64 when)
{
    ItemMetas::storeExamFailure(m_id, when);
}
