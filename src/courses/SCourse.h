// The page of one open course: its title, the search, and the items as rows grouped into
// collapsible segments. Rebuilt from the course's documents each time a course opens.
//
// Rows are built when they are first needed, so that a course of many thousand items opens
// at once: a segment's rows when it first opens (a click on its heading, or its row becoming
// current); a single row whenever something asks for it (rowAt, row, and the gate of a row
// being built). Rows outside segments stand before the first segment and show at once: the
// first screen of them is built with the page, the rest in slices on the next turns of the
// event loop (SlicedColumn), or at once up to the one asked for. Until then the page keeps
// what it needs to number, gate, search and build each row. Numbers, gates and the order of
// rows do not depend on what has been built.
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
    QList<WSegment *> segments() const { return m_segments; }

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

    CourseHost *m_host;
    QString m_folder;
    QStringList m_passed;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QVector<Entry> m_entries;
    QList<WSegment *> m_segments;
    SlicedColumn *m_top = nullptr; // the rows outside segments: the first entries
    QString m_topFilter;           // the search the rows outside segments still to come take
};
