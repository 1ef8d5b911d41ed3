// Rows of the course page. Each row is also the item record the rest of the program works
// with: the decoder, the bars, the download queue and the overlays receive row objects, so a
// row is valid only while the page build that made it lives (until the next SCourse::Load).
#pragma once

#include "resources/Codes.h"

#include <QByteArray>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "widgets/LRich.h"

class CourseHost;
class QLabel;
class QTimer;
class WExam;
class WSegment;

// A block the page's search can show or hide.
class WSearch : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

    QString searchName; // lower-case title
    QString searchDesc; // lower-case description, markup included

    // Shows or hides the block; a row returns whether it is visible, a segment false.
    virtual bool Filter(const QString &text) = 0;
};

// An item row: number, title, duration and type icon; its description shows while current.
class WContent : public WSearch
{
    Q_OBJECT
public:
    // Fields of every item record.
    int number = 0;
    QByteArray itemId;          // identifier bytes of "_id"
    QString idText;             // "_id" as written in the document
    int kind = RowKind::Media;  // a RowKind
    int seconds = 0;            // duration; minutes for an exam once built
    WExam *gate = nullptr;      // prerequisite exam, or none
    WSegment *segment = nullptr;

    QLabel *titleLabel() const { return m_title; }
    QLabel *timeLabel() const { return m_time; }   // nullptr without a duration
    QLabel *iconLabel() const { return m_icon; }
    // The description label, made the first time it is asked for or shown (it is hidden
    // until the row becomes current); nullptr for a blank description.
    LRich *descLabel();
    // The lock before the title while the row's gate is not passed, and the short state
    // under the title (an exam's result); hidden when they say nothing.
    QLabel *lockMark() const { return m_lock; }
    QLabel *stateLabel() const { return m_state; }
    bool isCurrent() const { return m_current; }

    void SetCurrent(bool on);
    bool Filter(const QString &text) override;

    // "h:mm:ss" without a leading "0:" and its following "0": 45 -> "0:45", 330 -> "5:30",
    // 3930 -> "1:05:30"; empty from 24 hours on.
    static QString formatDuration(int seconds);
    // Whether a description has no text once its markup and white space are gone.
    static bool isBlank(const QString &html);
    // The markup of a description label; rows put the direction mark before the text. The
    // text itself is isolated, so that it reads in its own direction.
    static QString descriptionMarkup(const QString &desc, bool withMark);

public slots:
    // Shows what the progress board says of the item; the board's changes call it again.
    virtual void refreshMarks();

protected:
    // `seconds` is the duration the time label shows; `folder` is the course's storage
    // folder, whose pictures the description may show.
    WContent(int kind, int number, const QJsonObject &element, WSegment *segment, WExam *gate,
             CourseHost *host, int seconds, const QString &folder);
    void mouseReleaseEvent(QMouseEvent *event) override;

    CourseHost *host;

private:
    // The row's name and description for screen readers: its numbered title, its kind and
    // duration.
    void describe(const QString &type, const QString &title);

    QLabel *m_title = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_lock = nullptr;
    QLabel *m_state = nullptr;
    LRich *m_desc = nullptr;
    // Until the label is made: the description as written and the course's storage folder.
    QString m_descText, m_folder;
    bool m_descMade = false;
    bool m_current = false;
};

// A text page ("txt", "dls").
class WText : public WContent
{
    Q_OBJECT
public:
    WText(int number, const QJsonObject &element, WSegment *segment, WExam *gate, const QString &folder,
          CourseHost *host);

    QString text;   // "text" with "/img" replaced by the picture folder's path
    QString folder; // the course's storage folder
};

// A timed exam ("exm").
class WExam : public WContent
{
    Q_OBJECT
public:
    // `folder` is the course's storage folder (for pictures of the description).
    WExam(int number, const QJsonObject &element, WSegment *segment, WExam *gate, bool passed,
          CourseHost *host, const QString &folder = QString());

    QJsonArray questions;
    int count = 0; // number of questions
    int mark = 0;  // pass mark, percent
    int time = 0;  // time limit, minutes (0 or less = none)
    int wait = 0;  // minutes before a failed exam may be retaken (0 or less = none)
    bool preq = false;
    bool online = false;
    bool passed = false;
    bool active = false; // an attempt runs (the exam overlay sets it)

    // Passed, failed (with the time left before a retake while the wait runs) or not taken.
    void refreshMarks() override;
    // The time left before a retake: "0:45", "1:05:30", from a day on "2 d 3:04:05".
    static QString formatLeft(qint64 seconds);

private:
    QTimer *m_tick = nullptr; // steps the retake countdown while it runs
};
