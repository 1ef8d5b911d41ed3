/*
 * Turns a course's listed elements into a page whose widgets are made late. Load scans the list
 * once into plain entries and segment records; two sliced columns, or build and buildSegment for
 * rows inside segments, then turn these into widgets through make and makeSegment. Gates, segment
 * ranges and the top column all address entries by page index, so the list must keep its order
 * after the scan. An entry holds its JSON until its row is made, and the row pointer afterwards.
 */
#include "courses/SCourse.h"

#include "courses/IconTable.h"
#include "courses/WMedia.h"
#include "courses/WSegment.h"
#include "widgets/SlicedColumn.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SCourse::SCourse(CourseHost *host, QWidget *parent)
    : WSPane(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("course"));
}

void SCourse::Load(const QString &folder, const QJsonObject &info, const QJsonArray &data,
                   const QStringList &passedExams)
{
    // A title is shown as written, even when it looks like markup.
    title()->setTextFormat(Qt::PlainText);
    title()->setText(elideTitle(Doc::stringAt(info, "name")));

    if (QWidget *old = scrollArea()->takeWidget())
        old->deleteLater();
    // The columns call back with indexes into m_entries and m_segmentEntries, so they go before
    // those lists are cleared and refilled.
    delete m_top;
    m_top = nullptr;
    delete m_headings;
    m_headings = nullptr;
    m_entries.clear();
    m_segments.clear();
    m_segmentEntries.clear();
    m_filter.clear();
    m_folder = folder;
    m_passed = passedExams;
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 10);

    const QVector<Doc::Listed> listed = Doc::listElements(data);
    m_entries.reserve(listed.size());
    // An entry takes the gate in force before it and only then may become the gate, so an exam
    // never locks itself. With text, prerequisite exam, video, prerequisite exam, text as entries
    // 0 to 4, the gates are -1, -1, 1, 1, 3.
    int gate = -1;
    int top = 0;
    for (const Doc::Listed &element : listed) {
        if (element.type == QLatin1String("seg")) {
            SegmentEntry segment;
            segment.element = element.element;
            // The range is half open and starts empty; each row listed under the segment moves
            // rowEnd past itself. A segment that opens after 3 entries and gets two rows ends as 3
            // to 5.
            segment.firstRow = segment.rowEnd = m_entries.size();
            m_segmentEntries.append(segment);
            continue;
        }
        const RowKind::Kind kind = Doc::kindOf(element.type);
        if (kind == RowKind::Other)
            continue;
        Entry entry;
        entry.element = element.element;
        entry.kind = kind;
        entry.number = element.number;
        entry.segment = element.segment;
        entry.gate = gate;
        // The gate never resets: only a later prerequisite exam takes its place.
        if (kind == RowKind::Exam && Doc::intAt(Doc::objectAt(element.element, "exam"), "preq") != 0)
            gate = m_entries.size();
        m_entries.append(entry);
        if (element.segment >= 0) {
            m_segmentEntries[element.segment].rowEnd = m_entries.size();
            continue;
        }
        ++top;
    }
    m_layout->addStretch();
    m_segments.fill(nullptr, m_segmentEntries.size());
    // Rows outside segments stand before the first segment, and so do their gates.
    m_top = new SlicedColumn(m_layout, 0, top, [this](int i, QWidget *parent) {
        WContent *row = make(i);
        m_entries[i].row = row;
        row->setParent(parent);
        if (!m_filter.isEmpty())
            row->Filter(m_filter);
        return row;
    }, this);
    m_headings = new SlicedColumn(m_layout, SlicedColumn::beforeLast, m_segmentEntries.size(),
                                  [this](int i, QWidget *parent) { return makeSegment(i, parent); }, this);
    // Both make only what the learner may scroll to soon; the headings, which stand below
    // every row outside segments, begin when those rows are all made.
    m_top->follow(scrollArea());
    m_headings->follow(scrollArea());
    // Connected before start, so that the signal is not missed if the rows are finished within
    // that call.
    connect(m_top, &SlicedColumn::finished, m_headings, &SlicedColumn::start);
    m_top->start();
    if (top == 0)
        m_headings->start();
    scrollArea()->setWidget(m_content);
    // A widget put into a visible scroll area stays hidden until shown.
    m_content->show();
    show();
}

// Runs as the callback of the headings column. The page and row range are set before the filter,
// since unbuiltMatch and buildSegment read them from the segment. The element is dropped at the
// end, so this works once per segment.
WSegment *SCourse::makeSegment(int index, QWidget *parent)
{
    SegmentEntry &entry = m_segmentEntries[index];
    auto *segment = new WSegment(entry.element, m_folder);
    segment->setParent(parent);
    segment->page = this;
    segment->firstRow = entry.firstRow;
    segment->rowEnd = entry.rowEnd;
    segment->index = index;
    segment->refreshMarks();
    entry.element = QJsonObject();
    m_segments[index] = segment;
    if (!m_filter.isEmpty())
        segment->Filter(m_filter);
    return segment;
}

WSegment *SCourse::segmentAt(int index)
{
    // Rows outside segments carry -1 and get null here, which make passes on to their
    // constructors.
    if (index < 0 || index >= m_segments.size())
        return nullptr;
    if (!m_segments.at(index))
        m_headings->makeUpTo(index);
    return m_segments.at(index);
}

QList<WSegment *> SCourse::segments()
{
    if (m_headings)
        m_headings->finish();
    return QList<WSegment *>(m_segments.cbegin(), m_segments.cend());
}

bool SCourse::building() const
{
    return (m_top && m_top->building()) || (m_headings && m_headings->building());
}

// Must run once per entry, as it uses up the element. It does not store the row: the callers put
// it into the entry.
WContent *SCourse::make(int index)
{
    Entry &entry = m_entries[index];
    WSegment *segment = segmentAt(entry.segment);
    // Load sets a gate only to an exam entry, which the cast relies on. A gate whose row is not
    // made yet would give null here, and the new row would then show no lock.
    auto *gate = entry.gate >= 0 ? static_cast<WExam *>(m_entries.at(entry.gate).row) : nullptr;
    WContent *row = nullptr;
    switch (entry.kind) {
    case RowKind::Media:
        row = new WMedia(entry.number, entry.element, segment, gate, m_folder, this, m_host);
        break;
    case RowKind::Text:
        row = new WText(entry.number, entry.element, segment, gate, m_folder, m_host);
        break;
    case RowKind::Exam: {
        // The store lists passed exams in lower case; a document may write its "_id" in
        // either case.
        const QString id = Doc::stringAt(entry.element, "_id");
        const bool passed = m_passed.contains(id) || m_passed.contains(Doc::hexId(Doc::idBytes(id)));
        row = new WExam(entry.number, entry.element, segment, gate, passed, m_host, m_folder);
        break;
    }
    case RowKind::Other:
        break;
    }
    // The row holds what it needs of the element now.
    entry.element = QJsonObject();
    entry.searchName.clear();
    entry.searchDesc.clear();
    return row;
}

WContent *SCourse::build(int index)
{
    // A row's gate is built before it, and the gate's own gate before that; rows outside
    // segments are built in their order.
    QVector<int> chain;
    // A gate's index is lower than that of the row it locks, so the walk ends. Take entry 9 with
    // gate 6, both in segments, and 6 with gate 2 outside: the chain is 9, 6, the top column makes
    // rows up to 2, then 6 and 9 follow in that order.
    for (int i = index; i >= 0 && !m_entries.at(i).row; i = m_entries.at(i).gate) {
        if (m_entries.at(i).segment < 0) {
            m_top->makeUpTo(i);
            break;
        }
        chain.append(i);
    }
    for (auto i = chain.crbegin(); i != chain.crend(); ++i) {
        WContent *row = make(*i);
        m_entries[*i].row = row;
        place(*i, row);
    }
    return m_entries.at(index).row;
}

// Finds the slot by counting the built rows before this one, after the description label if there
// is one. With a label, firstRow 10 and rows 11 and 14 built, row 13 goes in at 2, between them.
void SCourse::place(int index, WContent *row)
{
    WSegment *segment = segmentAt(m_entries.at(index).segment);
    int at = segment->descLabel ? 1 : 0;
    for (int i = segment->firstRow; i < index; ++i)
        at += m_entries.at(i).row ? 1 : 0;
    segment->bodyLayout->insertWidget(at, row);
    if (!segment->filterText().isEmpty())
        row->Filter(segment->filterText());
}

void SCourse::buildSegment(WSegment *segment)
{
    if (segment->page != this)
        return;
    // Rows go in while the body is hidden or its updates are held, then it lays out once.
    const bool held = segment->body->updatesEnabled();
    segment->body->setUpdatesEnabled(false);
    int at = segment->descLabel ? 1 : 0;
    // The position moves on for rows already built too, since they hold their place in the layout.
    // With firstRow 10, no label and row 11 built, row 10 goes in at 0 and row 12 at 2.
    for (int i = segment->firstRow; i < segment->rowEnd; ++i, ++at) {
        if (m_entries.at(i).row)
            continue;
        const int gate = m_entries.at(i).gate;
        if (gate >= 0 && !m_entries.at(gate).row)
            build(gate); // in an earlier segment: a row of this one would be built already
        WContent *row = make(i);
        m_entries[i].row = row;
        segment->bodyLayout->insertWidget(at, row);
        if (!segment->filterText().isEmpty())
            row->Filter(segment->filterText());
    }
    // Restores the state found on entry, so updates a caller already held stay held.
    segment->body->setUpdatesEnabled(held);
}

// Applies the rule of WContent::Filter to an entry without a widget. The text must come in lower
// case, as it is compared unchanged with lower-cased names, which are prepared once at the first
// search.
bool SCourse::matches(Entry &entry, const QString &text)
{
    if (text.isEmpty())
        return true;
    if (!entry.searchable) {
        entry.searchable = true;
        entry.searchName = Doc::stringAt(entry.element, "name").toLower();
        entry.searchDesc = Doc::stringAt(entry.element, "desc").toLower();
    }
    return entry.searchName.contains(text) || entry.searchDesc.contains(text);
}

bool SCourse::unbuiltMatch(const WSegment *segment, const QString &text)
{
    if (segment->page != this)
        return false;
    for (int i = segment->firstRow; i < segment->rowEnd; ++i) {
        Entry &entry = m_entries[i];
        if (!entry.row && matches(entry, text))
            return true;
    }
    return false;
}

WContent *SCourse::rowAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    return build(index);
}

WContent *SCourse::builtRowAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).row : nullptr;
}

int SCourse::indexOf(const WContent *row) const
{
    // Unbuilt entries hold a null row, so a null argument would otherwise match the first of them.
    if (!row)
        return -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).row == row)
            return i;
    }
    return -1;
}

WContent *SCourse::row(const QByteArray &id)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        // A built entry has given up its element, so its identifier is read from the row. If an
        // identifier occurs twice, the first in page order wins.
        if (entry.row ? entry.row->itemId == id : Doc::idBytes(Doc::stringAt(entry.element, "_id")) == id)
            return build(i);
    }
    return nullptr;
}

QList<WContent *> SCourse::rows()
{
    if (m_top)
        m_top->finish();
    for (WSegment *segment : segments())
        buildSegment(segment);
    QList<WContent *> all;
    all.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        all.append(entry.row);
    return all;
}

void SCourse::Filter(const QString &text)
{
    if (!m_content)
        return;
    m_filter = text;
    batch([&] {
        // Rows below made() have a widget to filter; the rest take m_filter when they are made.
        for (int i = 0; i < m_top->made(); ++i)
            m_entries.at(i).row->Filter(text);
        m_top->showBlocks();
        for (int i = 0; i < m_headings->made(); ++i)
            m_segments.at(i)->Filter(text);
        m_headings->showBlocks();
    });
}
