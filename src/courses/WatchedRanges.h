// The parts of a media item that were watched, in units of 5 seconds, built from the
// decoder's position reports: a seek ends the running range and starts a new one.
#pragma once

#include <QPair>
#include <QVector>

class WatchedRanges
{
public:
    using Range = QPair<qint16, qint16>;
    static constexpr int unitSeconds = 5;

    // A position report (Playing); `seeked` ends the running range first.
    void report(int second, bool seeked);
    // Ends the running range: it is kept when it is longer than one unit.
    void close();
    // The item stops: closes the running range, returns what was watched and starts over.
    QVector<Range> take();

    int lastPosition() const { return m_last; }
    int rangeStart() const { return m_start; }
    const QVector<Range> &ranges() const { return m_ranges; }

    // seconds / 5 rounded to the nearest integer, halves away from zero, within 16 bits.
    static qint16 units(int seconds);

private:
    int m_last = 0;
    int m_start = 0;
    QVector<Range> m_ranges;
};
