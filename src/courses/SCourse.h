// The page of one open course: its title, the search, and the items as rows grouped into
// collapsible segments. Rebuilt from the course's documents each time a course opens.
//
// Rows and segment headings are made when they are first needed, so that a course of many
// thousand items opens at once and holds little while it rests. Rows outside segments stand
// before the first segment, the headings after them. The first screen of each is made with
// the page; the rest come in slices on later turns of the event loop (SlicedColumn), only
// as far as the learner may soon scroll to (or a search reaches), and at once up to the one
// asked for. A segment's rows are made when it first opens (a click on its heading, or its
// row becoming current); a single row whenever something asks for it (rowAt, row, and the
// gate of a row being made). Until then the page keeps what it needs to number, gate,
// search and make each one. Numbers, gates and the order of rows do not depend on what has
// been made.
#pragma once

#include "widgets/WSPane.h"

#include "courses/CourseDoc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVector>

class CourseHost;
class QVBoxLayout;
class SlicedColumn;
class WContent;
class WSegment;

class SCourse : public WSPane
{
    Q_OBJECT
public:
    explicit SCourse(CourseHost *host, QWidget *parent = nullptr);

    // Builds the page from the storage folder, both documents and the course's passed exams
    // (as "_id" texts), then shows it. Rows of the previous build are deleted later, so a row
    // still held elsewhere must be let go before the next event loop turn.
    void Load(const QString &folder, const QJsonObject &info, const QJsonArray &data,
              const QStringList &passedExams);

    QWidget *contentWidget() const { return m_content; }
    // Segments in page order, made or not.
    int segmentCount() const { return m_segments.size(); }
    // The segment at `index`, made (with those before it) when it is not yet; none past the end.
    WSegment *segmentAt(int index);
    // Every segment in page order; this makes those not made yet.
    QList<WSegment *> segments();
    // Whether rows outside segments or segment headings are still to come.
    bool building() const;

    // Rows in page order, built or not.
    int rowCount() const { return m_entries.size(); }
    // The row at `index`, built (with its gate) when it is not yet; none past the end.
    WContent *rowAt(int index);
    // The row at `index` if it has been built, else none.
    WContent *builtRowAt(int index) const;
    // Where `row` stands in page order, or -1.
    int indexOf(const WContent *row) const;
    // The row whose identifier bytes are `id`, built when it is not yet; or none.
    WContent *row(const QByteArray &id);
    // Every row in page order. This builds every row that is not built yet: the program's
    // own paths ask for the rows they need instead.
    QList<WContent *> rows();

    void Filter(const QString &text) override;

    // For a segment of this page: builds the rows of its body that are not built yet.
    void buildSegment(WSegment *segment);
    // For a segment of this page: whether a row of it not built yet would pass `text`.
    bool unbuiltMatch(const WSegment *segment, const QString &text);

private:
    // What the page keeps of a listed row until (and after) it is built.
    struct Entry {
        QJsonObject element;
        RowKind::Kind kind = RowKind::Other;
        int number = 0;
        int segment = -1; // index in m_segments, -1 outside segments
        int gate = -1;    // index in m_entries of the gate exam, -1 none
        WContent *row = nullptr;
        // Filled by the first search that needs them.
        bool searchable = false;
        QString searchName, searchDesc;
    };

    // Builds entry `index` and the gates before it that are not built yet.
    WContent *build(int index);
    // Makes the row of an entry whose gate is built; the caller places it.
    WContent *make(int index);
    // Puts a new row of a segment at its place among the body's rows built so far.
    void place(int index, WContent *row);
    bool matches(Entry &entry, const QString &text);
    // Makes the heading of segment `index`; the column places it.
    WSegment *makeSegment(int index, QWidget *parent);

    CourseHost *m_host;
    QString m_folder;
    QStringList m_passed;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QVector<Entry> m_entries;
    // What the page keeps of a segment until it is made: its element and its rows.
    struct SegmentEntry {
        QJsonObject element;
        int firstRow = 0, rowEnd = 0;
    };
    QVector<SegmentEntry> m_segmentEntries;
    QVector<WSegment *> m_segments;     // made so far, in order; the rest none
    SlicedColumn *m_top = nullptr;      // the rows outside segments: the first entries
    SlicedColumn *m_headings = nullptr; // the segments, after them
    QString m_filter;                   // the search rows and segments still to come take
};
