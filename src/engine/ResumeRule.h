// When a stored position is worth resuming from: more than 5 s into the lesson, and more than
// the smaller of 30 s and a tenth of its length before its end. A short lesson resumes too
// (24 s: anywhere from 6 s to 21 s); a long one keeps 30 s in hand at its end.
#pragma once

#include <algorithm>

namespace ResumeRule {

constexpr int leadSeconds = 5;  // a position this far in, or less, starts from the beginning
constexpr int tailSeconds = 30; // the most that is kept in hand at the end

inline bool worthResuming(int position, int durationSeconds)
{
    if (position <= leadSeconds || durationSeconds <= 0)
        return false;
    const double tail = std::min(double(tailSeconds), durationSeconds / 10.0);
    return durationSeconds - position > tail;
}

} // namespace ResumeRule
