// The items of a course in the order the course page lists them, read from the data
// document without building the page: what goes on after an item (the next-lesson card, the
// library card's Continue) and which exam gates an item. Segments are crossed as if they were
// not there; types that get no row are left out.
#pragma once

#include "resources/Codes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QVector>

class CourseOrder
{
public:
    struct Item {
        QByteArray id;        // identifier bytes of "_id"
        int kind = RowKind::Media;
        int number = 0;       // the row's number on the page
        QString name;         // as written
        int seconds = 0;      // a lesson's length ("time" / 1000); 0 for the other kinds
        int segment = -1;     // index of the listed segment it stands in, -1 = none
        int gate = -1;        // index (in items) of the exam that must be passed first, -1 = none
        bool preq = false;    // an exam that gates the items after it
        QString idText;       // "_id" as written, for the list of passed exams
    };

    CourseOrder() = default;
    explicit CourseOrder(const QJsonArray &data);

    const QVector<Item> &items() const { return m_items; }
    int size() const { return m_items.size(); }
    const Item &at(int index) const { return m_items.at(index); }
    int segmentCount() const { return m_segments; }

    // Index of the item with these identifier bytes, -1 when the course has none.
    int indexOf(const QByteArray &id) const;
    // Index of the item after it, of any kind: -1 after the last and for an unknown id.
    int next(const QByteArray &id) const;
    // Index of the neighbouring lesson (media item) before (step -1) or after (step 1) it,
    // texts and exams passed over; -1 when there is none.
    int neighbourLesson(const QByteArray &id, int step) const;

private:
    QVector<Item> m_items;
    int m_segments = 0;
};
