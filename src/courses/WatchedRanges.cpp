/*
 * Collects watched stretches from position reports. Each report moves the end of the running
 * range, a seek closes it and restarts at the new position, and take hands over the list.
 */
#include "courses/WatchedRanges.h"

#include <cmath>
#include <limits>

qint16 WatchedRanges::units(int seconds)
{
    const long value = std::lround(double(seconds) / unitSeconds);
    // Positions past 45 hours do not fit the message's 16 bits.
    if (value > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (value < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return qint16(value);
}

void WatchedRanges::report(int second, bool seeked)
{
    if (second < 0)
        return;
    if (seeked) {
        close();
        m_start = second;
    }
    m_last = second;
}

void WatchedRanges::close()
{
    // A range from 0 to 5 is dropped, 0 to 6 is kept as (0, 1). m_start stays as it was, so
    // callers set it afterwards.
    if (m_last - m_start > unitSeconds)
        m_ranges.append({units(m_start), units(m_last)});
}

QVector<WatchedRanges::Range> WatchedRanges::take()
{
    close();
    m_start = 0;
    m_last = 0;
    QVector<Range> taken;
    taken.swap(m_ranges);
    return taken;
}
