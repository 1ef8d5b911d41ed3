/*
 * Flattens the data document into the list of items that have a row, once, in the constructor; the
 * lookups then walk that list by identifier. listElements() decides what is listed and numbered,
 * and the constructor adds the gating exam.
 */
#include "courses/CourseOrder.h"

#include "courses/CourseDoc.h"

CourseOrder::CourseOrder(const QJsonArray &data)
{
    // The same gate as the page gives its rows: the last exam with preq before the item,
    // across segments; an exam's own gate is the one before it.
    int gate = -1;
    for (const Doc::Listed &listed : Doc::listElements(data)) {
        if (listed.type == QLatin1String("seg")) {
            m_segments = listed.segment + 1;
            continue;
        }
        const int kind = Doc::kindOf(listed.type);
        // Such an element already took a number, so the numbers may have gaps and are not simply
        // index + 1.
        if (kind == RowKind::Other)
            continue;
        Item item;
        item.idText = Doc::stringAt(listed.element, "_id");
        item.id = Doc::idBytes(item.idText);
        item.kind = kind;
        item.number = listed.number;
        item.name = Doc::stringAt(listed.element, "name");
        if (kind == RowKind::Media)
            item.seconds = Doc::intAt(listed.element, "time") / 1000;
        item.segment = listed.segment;
        // Stored before `gate` moves on, so an exam does not gate itself. Exam, lesson, exam,
        // lesson, both exams with preq, get the gates -1, 0, 0, 2.
        item.gate = gate;
        if (kind == RowKind::Exam)
            item.preq = Doc::intAt(Doc::objectAt(listed.element, "exam"), "preq") != 0;
        m_items.append(item);
        if (item.preq)
            gate = m_items.size() - 1;
    }
}

int CourseOrder::indexOf(const QByteArray &id) const
{
    // An item whose "_id" holds no pair of hexadecimal digits has empty bytes too and would match.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

int CourseOrder::next(const QByteArray &id) const
{
    const int index = indexOf(id);
    return index >= 0 && index + 1 < m_items.size() ? index + 1 : -1;
}

int CourseOrder::neighbourLesson(const QByteArray &id, int step) const
{
    const int index = indexOf(id);
    // A step of 0 would never leave the loop below on an item that is not a lesson.
    if (index < 0 || step == 0)
        return -1;
    for (int i = index + step; i >= 0 && i < m_items.size(); i += step) {
        if (m_items.at(i).kind == RowKind::Media)
            return i;
    }
    return -1;
}
