// A segment of the course page: a heading that folds its body of rows away.
#pragma once

#include "courses/WContent.h"

class QGraphicsOpacityEffect;
class QVBoxLayout;
class SCourse;
class WSegment;

class WSegHead : public QWidget
{
    Q_OBJECT
public:
    WSegHead(const QString &name, WSegment *segment);

    bool clickable = true; // false while the segment holds the current row
    QLabel *arrow = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *countLabel = nullptr; // "3 of 5 done"; hidden while the course has no progress shown
    QGraphicsOpacityEffect *arrowOpacity = nullptr;

    // Shows the arrow of the expanded ("d") or collapsed ("u") state.
    void SetArrow(bool expanded);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    WSegment *m_segment;
};

// The body's rows are the page's to build (SCourse): they are made the first time the body
// opens, or one by one when the page is asked for one of them.
class WSegment : public WSearch
{
    Q_OBJECT
public:
    // `folder` is the course's storage folder (for pictures of the description).
    explicit WSegment(const QJsonObject &element, const QString &folder = QString());

    SCourse *page = nullptr;       // the page that builds the rows, or none
    int firstRow = 0, rowEnd = 0;  // the page's rows [firstRow, rowEnd) stand in this segment

    QString name, desc; // as written
    int index = -1;     // its place among the page's segments, as the progress board counts them
    WSegHead *head = nullptr;
    LRich *descLabel = nullptr; // nullptr for a blank description
    QWidget *body = nullptr;
    QVBoxLayout *bodyLayout = nullptr;
    bool expanded = false;
    bool holdsCurrent = false;

    void setExpanded(bool on);
    // Called by a row of this segment when it becomes current or stops being current.
    void holdCurrent(bool on);
    // Rows of the body built so far (their own visibility says whether the search kept them).
    QList<WContent *> rows() const;

    bool Filter(const QString &text) override;
    // The text of the last Filter: rows built later take it too.
    const QString &filterText() const { return m_filter; }

public slots:
    // The heading's count of done items, from the progress board.
    void refreshMarks();

private:
    QString m_filter;
};
