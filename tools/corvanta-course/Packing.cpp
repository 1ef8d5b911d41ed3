/*
 * Bridges the course tool to the packer and the container reader, so callers deal only in paths,
 * messages and milliseconds.
 */
#include "tools/corvanta-course/Packing.h"

#include "engine/TavrelFormat.h"
#include "tools/tavrel-pack/TavrelPacker.h"

bool packMedia(const QString &source, const QString &out, const QString &lowOut, QString *error, QStringList *notes)
{
    // The encoders' own chatter would bury the tool's progress lines.
    av_log_set_level(AV_LOG_ERROR);
    TavrelPackOptions options;
    options.input = source;
    options.output = out;
    options.lowOutput = lowOut;
    const TavrelPackResult result = tavrelPack(options);
    if (notes)
        *notes = result.notes;
    // *error is written only on failure, while the notes are handed over either way.
    if (!result.ok)
        *error = result.error;
    return result.ok;
}

qint64 mediaDurationMs(const QString &tavrelFile)
{
    AVFormatContext *ctx = nullptr;
    if (tavrelOpenFile(&ctx, tavrelFile.toUtf8().constData()) < 0)
        return 0;
    // The container counts microseconds: 90500000 gives 90500. An unknown duration is negative and
    // becomes 0.
    const qint64 duration = ctx->duration > 0 ? ctx->duration / 1000 : 0;
    avformat_close_input(&ctx);
    return duration;
}
