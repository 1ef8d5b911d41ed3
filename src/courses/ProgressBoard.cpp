/*
 * Keeps the open course's progress in one shared object, replaced as a whole from the store on
 * opening and reloading. Each change of state is complete before `changed` goes out, so listeners
 * can read the board from their slots.
 */
#include "courses/ProgressBoard.h"

#include "store/PassedExams.h"

ProgressBoard *ProgressBoard::get()
{
    static ProgressBoard board;
    return &board;
}

void ProgressBoard::open(const QByteArray &lid, const QByteArray &cid, const CourseOrder &order)
{
    m_open = true;
    m_lid = lid;
    m_cid = cid;
    m_progress = CourseProgress::read(lid, cid, order, PassedExams::list(lid, cid));
    emit changed();
}

void ProgressBoard::reload()
{
    if (!m_open)
        return;
    // The order passed belongs to the progress being replaced; read returns the new object before
    // the assignment touches the old one.
    m_progress = CourseProgress::read(m_lid, m_cid, m_progress.order(), PassedExams::list(m_lid, m_cid));
    emit changed();
}

void ProgressBoard::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_lid.clear();
    m_cid.clear();
    m_progress = CourseProgress();
    emit changed();
}

int ProgressBoard::indexOf(const QByteArray &id) const
{
    return m_open ? m_progress.order().indexOf(id) : -1;
}
