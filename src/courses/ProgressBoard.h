// The open course's progress as its page shows it. Rows and segment headings read their
// marks here as they are made (the page may make them late) and again on `changed`. The
// course controller opens the board with the course and reloads it whenever what the store
// keeps of the course's progress changes. User-interface thread only.
#pragma once

#include "courses/CourseProgress.h"

#include <QByteArray>
#include <QObject>

class ProgressBoard : public QObject
{
    Q_OBJECT
public:
    static ProgressBoard *get();

    // Shows this course's progress, read from the store.
    void open(const QByteArray &lid, const QByteArray &cid, const CourseOrder &order);
    // Reads the open course's progress again; nothing when no course is open.
    void reload();
    void close();

    bool isOpen() const { return m_open; }
    const QByteArray &lid() const { return m_lid; }
    const QByteArray &cid() const { return m_cid; }
    const CourseProgress &progress() const { return m_progress; }
    // The item's index in the open course's order, -1 when it has none or nothing is open.
    int indexOf(const QByteArray &id) const;

signals:
    void changed();

private:
    bool m_open = false;
    QByteArray m_lid, m_cid;
    CourseProgress m_progress;
};
