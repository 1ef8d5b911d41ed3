/*
 * Turns a tavrel file into JSON lines by driving the player's reader through libavformat. run()
 * checks the whole command line before it opens the file, then adds the summary line, followed by
 * either one line per packet or one per requested seek. The packet listing continues on the
 * context the summary was made from, while each seek opens the file again, so one seek cannot
 * influence the next. A failure to open or read becomes an error line in the same output, after
 * the lines already added, and gives status 1.
 */
#include "tools/tavrel-probe/TavrelProbe.h"

#include "engine/TavrelFormat.h"
#include "platform/CommandLine.h"
#include "resources/BuildSettings.h"

#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

struct Seek {
    qint64 time;
    int flags;
    // Entry position the reader is brought to before it seeks.
    qint64 from;
};

// avformat_close_input wants the address of a pointer and nulls it; here that is the deleter's own
// copy.
struct InputClose { void operator()(AVFormatContext *c) const { avformat_close_input(&c); } };
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Consecutive try-again answers tolerated for one packet. A plain file never recovers
// from a short read, so the bound only keeps the tool from spinning.
constexpr int maxRetries = 3;

QByteArray jsonString(const QByteArray &text)
{
    QByteArray out("\"");
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and wrongly count as control
        // characters below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += QByteArray("\\u00") + QByteArray::number(c, 16).rightJustified(2, '0');
        } else {
            out += ch;
        }
    }
    return out + '"';
}

QByteArray errorLine(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return "{\"error\":" + jsonString(text) + ",\"code\":" + QByteArray::number(code) + "}\n";
}

// Opens path with the tavrel reader; a file that is not tavrel counts as invalid data.
int open(const QString &path, InputPtr *input)
{
    AVFormatContext *raw = nullptr;
    const int ret = tavrelOpenFile(&raw, path.toUtf8().constData());
    if (ret < 0)
        return ret;
    // Ownership passes on before the format check, so the reset() below closes a file of another
    // format.
    input->reset(raw);
    if (!tavrelIsTavrel(raw)) {
        input->reset();
        return AVERROR_INVALIDDATA;
    }
    return 0;
}

QByteArray summary(const AVFormatContext *ctx)
{
    QByteArray line = "{\"duration_us\":" + QByteArray::number(qint64(ctx->duration)) + ",\"streams\":[";
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters *par = ctx->streams[i]->codecpar;
        const QByteArray packets = QByteArray::number(qint64(tavrelPacketCount(ctx, int(i))));
        if (i > 0)
            line += ',';
        // Every stream that is not audio is described as video.
        if (par->codec_type == AVMEDIA_TYPE_AUDIO)
            line += "{\"type\":\"audio\",\"packets\":" + packets + ",\"sample_rate\":" + QByteArray::number(par->sample_rate)
                    + ",\"channels\":" + QByteArray::number(par->ch_layout.nb_channels)
                    + ",\"extradata\":" + QByteArray::number(par->extradata_size) + "}";
        else
            line += "{\"type\":\"video\",\"packets\":" + packets + ",\"width\":" + QByteArray::number(par->width)
                    + ",\"height\":" + QByteArray::number(par->height)
                    + ",\"extradata\":" + QByteArray::number(par->extradata_size) + "}";
    }
    return line + "]}\n";
}

// Reads one packet, retrying a bounded number of times on try-again. Returns 0, AVERROR_EOF
// or the failure.
int readPacket(AVFormatContext *ctx, AVPacket *packet)
{
    int ret = 0;
    // One first read plus maxRetries more, 4 in all; if the last still says try again, that code
    // goes back to the caller as a failure.
    for (int attempt = 0; attempt <= maxRetries; ++attempt) {
        ret = av_read_frame(ctx, packet);
        if (ret != AVERROR(EAGAIN))
            return ret;
    }
    return ret;
}

int listPackets(AVFormatContext *ctx, QByteArray *out)
{
    PacketPtr packet(av_packet_alloc());
    for (;;) {
        // Has to be asked before the read, which moves the reader on; afterwards it would no
        // longer belong to this packet.
        const qint64 pos = tavrelNextPosition(ctx);
        const int ret = readPacket(ctx, packet.get());
        if (ret == AVERROR_EOF)
            return 0;
        if (ret < 0) {
            *out += errorLine(ret);
            return 1;
        }
        const qint64 pts = packet->pts;
        *out += "{\"pos\":" + QByteArray::number(pos) + ",\"stream\":" + QByteArray::number(packet->stream_index)
                + ",\"pts\":" + QByteArray::number(pts)
                + ",\"key\":" + ((packet->flags & AV_PKT_FLAG_KEY) ? "true" : "false")
                + ",\"size\":" + QByteArray::number(packet->size) + "}\n";
        // The same packet serves every round. Unref drops its data and resets its fields, so it
        // has to come after the line is built.
        av_packet_unref(packet.get());
    }
}

// Brings a newly opened reader to seek.from, seeks, and reports the position it landed on, or
// "eof" when no packet follows.
int runSeek(const QString &path, const Seek &seek, QByteArray *out)
{
    InputPtr input;
    if (const int ret = open(path, &input)) {
        *out += errorLine(ret);
        return 1;
    }
    AVFormatContext *ctx = input.get();
    PacketPtr packet(av_packet_alloc());
    const qint64 count = tavrelEntryCount(ctx);
    // Moves forward by reading and discarding packets: with from 3, a reader that starts at 0 and
    // advances by one reads entries 0, 1 and 2. The range checks end the loop when from lies past
    // the last entry; the seek then starts from the end.
    while (tavrelNextPosition(ctx) != seek.from && tavrelNextPosition(ctx) >= 0 && tavrelNextPosition(ctx) < count) {
        const int ret = readPacket(ctx, packet.get());
        av_packet_unref(packet.get());
        if (ret == AVERROR_EOF)
            break;
        if (ret < 0) {
            *out += errorLine(ret);
            return 1;
        }
    }
    // The reader's seek itself, whatever the flags: av_seek_frame would turn some of them
    // (byte seeks) away before the reader sees them.
    avformat_flush(ctx);
    // The flush above drops packets libavformat still buffers from before the seek. As
    // av_seek_frame is bypassed, the read below could otherwise return one of those.
    ctx->iformat->read_seek(ctx, 0, seek.time, seek.flags);
    // Taken before the read for the same reason as in listPackets(); the read only tells whether a
    // packet is there.
    const qint64 next = tavrelNextPosition(ctx);
    const int ret = readPacket(ctx, packet.get());
    if (ret < 0 && ret != AVERROR_EOF) {
        *out += errorLine(ret);
        return 1;
    }
    *out += "{\"seek\":" + QByteArray::number(seek.time) + ",\"flags\":" + QByteArray::number(seek.flags)
            + ",\"from\":" + QByteArray::number(seek.from)
            + ",\"next\":" + (ret == AVERROR_EOF ? QByteArray("\"eof\"") : QByteArray::number(next)) + "}\n";
    return 0;
}

} // namespace

namespace {

// The declared command line; the program name heads the usage.
struct ProbeCommandLine : CommandLine {
    // Kept as a member so that run() can look up the values with the same option that was
    // registered.
    const QCommandLineOption seek{QStringLiteral("seek"),
                                  QStringLiteral("After the summary, seek the reader to T_US microseconds with the "
                                                 "seek FLAGS, from the entry POS (default 0), and print where it "
                                                 "lands. May be given more than once."),
                                  QStringLiteral("T_US:FLAGS[@POS]")};
    ProbeCommandLine()
        : CommandLine(QStringLiteral("tavrel-probe"), QString::fromLatin1(Build::appVersion),
                      QStringLiteral("Prints what the player's reader sees of a tavrel file, as JSON lines: the "
                                     "streams, then every packet or the result of each seek."))
    {
        parser().addOption(seek);
        parser().addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The tavrel file."));
    }
};

} // namespace

QByteArray TavrelProbe::usage()
{
    return ProbeCommandLine().usage().toLocal8Bit();
}

int TavrelProbe::run(const QStringList &arguments, QByteArray *out, QByteArray *err)
{
    // The digit limits keep the conversions below from overflowing: 18 digits fit a qint64 and 9
    // fit an int. "1500000:1@3" gives time 1500000, flags 1 and from 3; without "@3", from is 0.
    static const QRegularExpression seekPattern(QStringLiteral("^(-?\\d{1,18}):(-?\\d{1,9})(?:@(\\d{1,18}))?$"));
    ProbeCommandLine commandLine;
    // The arguments come without a program name, but Qt's parser skips the first item, so an empty
    // one takes that place.
    const CommandLine::Outcome outcome = commandLine.parse(QStringList{QString()} + arguments);
    if (!outcome.run) {
        *out += outcome.out;
        *err += outcome.err;
        return outcome.status;
    }
    const QStringList files = commandLine.parser().positionalArguments();
    if (files.size() != 1) {
        *err += commandLine.failure(files.isEmpty() ? QStringLiteral("No file given.") : QStringLiteral("Only one file can be probed."));
        return CommandLine::usageStatus;
    }
    const QString path = files.first();
    // All values are parsed before the file is opened, so a bad one gives a usage error with no
    // summary line before it.
    std::vector<Seek> seeks;
    for (const QString &value : commandLine.parser().values(commandLine.seek)) {
        const QRegularExpressionMatch m = seekPattern.match(value);
        if (!m.hasMatch()) {
            *err += commandLine.failure(QStringLiteral("Bad --seek value '%1'.").arg(value));
            return CommandLine::usageStatus;
        }
        seeks.push_back(Seek{m.captured(1).toLongLong(), m.captured(2).toInt(),
                             m.captured(3).isEmpty() ? 0 : m.captured(3).toLongLong()});
    }

    // Failures are reported as JSON lines, so FFmpeg's own messages are turned off.
    av_log_set_level(AV_LOG_QUIET);
    InputPtr input;
    if (const int ret = open(path, &input)) {
        *out += errorLine(ret);
        return 1;
    }
    *out += summary(input.get());
    if (seeks.empty())
        return listPackets(input.get(), out);
    // The summary is done, and runSeek() opens its own context, so this one is closed first.
    input.reset();
    // The first failing seek ends the run; results of earlier ones stay in the output.
    for (const Seek &seek : seeks)
        if (const int status = runSeek(path, seek, out))
            return status;
    return 0;
}
