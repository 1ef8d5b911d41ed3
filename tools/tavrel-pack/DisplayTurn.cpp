/*
 * Reduces a stream's display rotation to a number of counter-clockwise quarter turns and gives the
 * libavfilter chain for it. The display matrix is preferred and the "rotate" tag is the fallback;
 * both become one counter-clockwise angle before the common rounding. A problem is reported in the
 * error text with quarters left at 0, which gives an empty filter, so the error has to be looked
 * at before the turn is used.
 */
#include "tools/tavrel-pack/DisplayTurn.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>
#include <cstdlib>

namespace TavrelPack {

QString DisplayTurn::filter() const
{
    switch (quarters) {
    case 1: return QStringLiteral("transpose=cclock");
    case 2: return QStringLiteral("hflip,vflip");
    case 3: return QStringLiteral("transpose=clock");
    default: return QString();
    }
}

DisplayTurn displayTurn(const AVStream *stream)
{
    DisplayTurn turn;
    double counterClockwise = 0;
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    const AVDictionaryEntry *tag = av_dict_get(stream->metadata, "rotate", nullptr, 0);
    if (data && size >= 9 * sizeof(int32_t)) {
        const auto *matrix = reinterpret_cast<const int32_t *>(data);
        // A negative determinant of the upper 2x2 part is a mirror image.
        if (double(matrix[0]) * matrix[4] - double(matrix[1]) * matrix[3] < 0) {
            turn.error = QStringLiteral("the video is shown mirrored; tavrel-pack can only turn pictures");
            return turn;
        }
        counterClockwise = av_display_rotation_get(matrix);
    } else if (tag) {
        char *end = nullptr;
        const double clockwise = std::strtod(tag->value, &end);
        // The whole tag has to be a number: "90" passes, "90deg" does not.
        if (end == tag->value || *end) {
            turn.error = QStringLiteral("the video's rotate tag \"%1\" is not an angle").arg(QString::fromUtf8(tag->value));
            return turn;
        }
        // A tag of "90" becomes -90, then 270 below, so three quarters.
        counterClockwise = -clockwise;
    }
    // A singular matrix gives NaN, and strtod() also accepts "nan" and "inf".
    if (!std::isfinite(counterClockwise)) {
        turn.error = QStringLiteral("the video's display matrix is not a turn");
        return turn;
    }
    double degrees = std::fmod(counterClockwise, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    const long quarters = std::lround(degrees / 90.0);
    // One degree of slack: 359.5 rounds to 4 quarters and passes, 45 is 45 degrees off and fails.
    if (std::fabs(degrees - quarters * 90.0) > 1.0) {
        turn.error = QStringLiteral("the video is shown turned by %1°; tavrel-pack turns by quarter turns only")
                         .arg(std::lround(degrees));
        return turn;
    }
    // Four quarters, from an angle just under 360, are no turn.
    turn.quarters = int(quarters % 4);
    return turn;
}

} // namespace TavrelPack
