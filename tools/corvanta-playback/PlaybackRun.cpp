/*
 * Plays one file through a Decoder with no window and measures what comes out: pictures, audio,
 * seek times and resource use. The options are read from the command line first; start() then
 * prepares the item, connects the decoder's signals and begins playing. Position reports drive the
 * requested seeks, while pictures arrive by direct call on the thread that emits them, so the
 * figures both sides touch are guarded by paintMutex. An end report, an error or the timeout leads
 * to finish(), after which result() gathers the figures as JSON.
 */
#include "tools/corvanta-playback/PlaybackRun.h"

#include "engine/Player.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "engine/audio/NullSoundDevice.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

// A null value name makes a plain switch; any other makes an option that takes a value.
QCommandLineOption option(const char *name, const char *description, const char *value = nullptr)
{
    return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description), QString::fromLatin1(value))
                 : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description));
}

// declare() and read() must share these very objects, since read() tells the options apart by
// address.
const QCommandLineOption rateOption = option("rate", "Playback speed, 0.5 to 100.", "R");
const QCommandLineOption volumeOption = option("volume", "Volume, 0 or more (1 = as recorded).", "V");
const QCommandLineOption seekOption = option(
    "seek", "Seek to second S when the position reaches second T; +S@T and -S@T jump S seconds forward or back "
            "from the reported second. May be given more than once.", "S@T");
const QCommandLineOption audioOption = option("audio", "Sound output: qt, capture (default) or fast.", "OUTPUT");
const QCommandLineOption vgpuOption = option("vgpu", "Pictures in the OpenGL surface's formats.");
const QCommandLineOption qualityOption = option("quality", "Scaling quality, 1 to 3.", "Q");
const QCommandLineOption sizeOption = option("size", "Scale the pictures to W by H.", "WxH");
const QCommandLineOption remoteOption = option("remote", "Fill the file from the download hosts, as the course "
                                                         "LIDHEX/CIDHEX (needs --bytes).", "LIDHEX/CIDHEX");
const QCommandLineOption bytesOption = option("bytes", "The item's size, with --remote.", "SIZE");
const QCommandLineOption hostsOption = option("hosts", "The item's host mask, with --remote.", "MASK");
const QCommandLineOption noDropOption = option("no-drop", "Filter every video frame (benchmark).");
const QCommandLineOption markOption = option("mark", "Write \"picture\" to stderr when the first picture comes, and "
                                                     "\"seek\" when a seek's first picture comes, for a clock outside "
                                                     "the process.");
const QCommandLineOption timeoutOption = option("timeout", "Give up after this many seconds.", "SECONDS");

// The last value of a single-valued option; a second one is a mistake of the caller.
bool single(const QCommandLineParser &parser, const QCommandLineOption &o, QString *value)
{
    // An option that was not given has no values here, so the result is an empty string and still
    // true; the caller has to ask isSet() as well.
    const QStringList values = parser.values(o);
    *value = values.value(0);
    return values.size() <= 1;
}

} // namespace

void PlaybackOptions::declare(QCommandLineParser &parser)
{
    parser.addOptions({rateOption, volumeOption, seekOption, audioOption, vgpuOption, qualityOption, sizeOption,
                       remoteOption, bytesOption, hostsOption, noDropOption, markOption, timeoutOption});
    parser.addPositionalArgument(QStringLiteral("FILE.tavrel"), QStringLiteral("The file to play."));
}

// Returns an empty string on success, otherwise the message for the user. The parser must already
// have parsed its arguments. Fields are filled as the options are read, so after an error some may
// hold new values, and seeks are appended, so use a fresh object for each reading.
QString PlaybackOptions::read(const QCommandLineParser &parser)
{
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return QStringLiteral("no file given");
    if (files.size() > 1)
        return QStringLiteral("one file only, not also %1").arg(files.at(1));
    file = files.first();

    // The options that may be given once. An absent one is skipped and its field keeps its
    // default; --seek and the plain switches are read after the loop.
    for (const QCommandLineOption *o : {&rateOption, &volumeOption, &audioOption, &qualityOption, &sizeOption,
                                        &remoteOption, &bytesOption, &hostsOption, &timeoutOption}) {
        QString value;
        if (!single(parser, *o, &value))
            return QStringLiteral("--%1 given more than once").arg(o->names().first());
        if (!parser.isSet(*o))
            continue;
        const QString name = o->names().first();
        bool ok = true;
        if (o == &rateOption) {
            rate = value.toDouble(&ok);
            ok = ok && rate >= 0.5 && rate <= 100;
        } else if (o == &volumeOption) {
            volume = value.toDouble(&ok);
            ok = ok && volume >= 0;
        } else if (o == &audioOption) {
            audio = value;
            ok = audio == QLatin1String("qt") || audio == QLatin1String("capture") || audio == QLatin1String("fast");
        } else if (o == &qualityOption) {
            quality = value.toInt(&ok);
            ok = ok && quality >= 1 && quality <= 3;
        } else if (o == &sizeOption) {
            const QStringList wh = value.split(QLatin1Char('x'));
            // Both flags stay false unless there are exactly two parts: "640x480" gives 640 and
            // 480, while "640" and "640x480x2" are refused without being converted.
            bool okw = false, okh = false;
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(&okw), wh[1].toInt(&okh));
            ok = okw && okh && size.width() > 0 && size.height() > 0;
        } else if (o == &remoteOption) {
            remote = value;
            ok = QRegularExpression(QStringLiteral("^[0-9a-fA-F]{24}/[0-9a-fA-F]{24}$")).match(remote).hasMatch();
        } else if (o == &bytesOption) {
            bytes = value.toLongLong(&ok);
            ok = ok && bytes > 0;
        } else if (o == &hostsOption) {
            // Base 0 lets the prefix decide, so 0x14 and 20 give the same mask.
            hosts = value.toInt(&ok, 0);
        } else if (o == &timeoutOption) {
            // Zero or a negative number is accepted and means no timeout, as start() then sets no
            // timer.
            timeoutSeconds = value.toInt(&ok);
        }
        if (!ok)
            return QStringLiteral("bad value for --%1").arg(name);
    }
    static const QRegularExpression seekPattern(QStringLiteral("^([+-]?)(\\d+)@(\\d+)$"));
    for (const QString &value : parser.values(seekOption)) {
        const auto m = seekPattern.match(value);
        if (!m.hasMatch())
            return QStringLiteral("bad value for --seek");
        // "-5@20" becomes relative, target -5, at 20; "90@30" becomes absolute, target 90, at 30.
        // The sign alone makes a seek relative, so "+0@5" is relative too.
        Seek s;
        s.relative = !m.captured(1).isEmpty();
        s.target = m.captured(2).toInt() * (m.captured(1) == QLatin1String("-") ? -1 : 1);
        s.at = m.captured(3).toInt();
        seeks.append(s);
    }
    vgpu = parser.isSet(vgpuOption);
    dropping = !parser.isSet(noDropOption);
    mark = parser.isSet(markOption);
    // Checked after the loop because the two options may come in either order.
    if (!remote.isEmpty() && bytes <= 0)
        return QStringLiteral("--remote needs --bytes");
    return {};
}

QString PlaybackOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    declare(parser);
    // QCommandLineParser takes the first string for the program's name and skips it, so an empty
    // one goes in front; without it the first argument would be lost.
    if (!parser.parse(QStringList{QString()} + arguments))
        return parser.errorText();
    return read(parser);
}

PlaybackRun::PlaybackRun(const PlaybackOptions &o) : options(o)
{
}

PlaybackRun::~PlaybackRun()
{
    // The decoder is null if start() was never called or failed early. It is stopped here, while
    // the members its callbacks use still exist.
    if (decoder)
        decoder->stop(true);
}

// Returns an empty string once playing has begun. The errors all come before the decoder is
// created, so after one of them result() must not be called.
QString PlaybackRun::start()
{
    const QFileInfo info(options.file);
    QString folderPath = info.absolutePath();
    const QString base = info.completeBaseName();
    static const QRegularExpression hexId(QStringLiteral("^[0-9a-fA-F]{24}$"));
    if (hexId.match(base).hasMatch()) {
        item.id = QByteArray::fromHex(base.toLatin1());
    } else if (options.remote.isEmpty()) {
        // The decoder finds files by their item's identifier; give this one such a name.
        if (!folder.isValid())
            return QStringLiteral("cannot make a temporary folder");
        item.id = QByteArray(12, '\xab');
        // The link's target is absolute, since a relative one would be looked up from the
        // temporary folder. Linking succeeds even when the target is missing; the check below
        // catches that.
        if (!QFile::link(info.absoluteFilePath(), folder.filePath(item.fileName(false))))
            return QStringLiteral("cannot link %1 into a temporary folder").arg(options.file);
        folderPath = folder.path();
    } else {
        return QStringLiteral("with --remote the file's name must be the item's identifier (24 hex digits)");
    }
    // A local file must exist and gives its own size. A remote one may not be there yet, so its
    // size and host mask come from the options.
    if (options.remote.isEmpty()) {
        if (!info.isFile())
            return QStringLiteral("no such file: %1").arg(options.file);
        item.size = int(info.size());
    } else {
        item.size = int(options.bytes);
        item.hostMask = options.hosts;
    }
    item.name = base;

    // For "qt" this stays null, and the decoder gets no device from here.
    std::unique_ptr<SoundDevice> sound;
    if (options.audio == QLatin1String("capture")) {
        auto capture = std::make_unique<CaptureSoundDevice>();
        capture->setRecording(false); // keep the memory flat for long files
        sound = std::move(capture);
    } else if (options.audio == QLatin1String("fast")) {
        sound = std::make_unique<NullSoundDevice>();
    }
    decoder = std::make_unique<Decoder>(std::move(sound));
    decoder->setFrameDropping(options.dropping);
    decoder->setRate(options.rate);
    decoder->setVolume(options.volume);
    if (options.size.isValid())
        decoder->setSize(options.size);
    QString remoteBase;
    if (!options.remote.isEmpty()) {
        const QStringList keys = options.remote.split(QLatin1Char('/'));
        remoteBase = remoteMediaBase(QByteArray::fromHex(keys[0].toLatin1()), QByteArray::fromHex(keys[1].toLatin1()));
    }
    decoder->setCourse(folderPath, remoteBase);

    connect(decoder.get(), &Decoder::Started, this, [this](MediaItem *, int w, int h) { hasVideo = w > 0 && h > 0; });
    connect(decoder.get(), &Decoder::Playing, this, &PlaybackRun::onPlaying);
    // At the end the decoder rewinds to the start and may show its first picture before the
    // queued end report stops it; noted on the decoder's thread, ahead of the rewind.
    connect(decoder.get(), &Decoder::Playing, this, [this](int second) {
        if (second == -2) {
            std::lock_guard<std::mutex> lock(paintMutex);
            ended = true;
        }
    }, Qt::DirectConnection);
    connect(decoder.get(), &Decoder::Error, this, [this](int code, int detail, const QString &text) {
        errors.append(QJsonArray{code, detail, text});
        finish();
    });
    // A direct connection, so the time and the audio counters are read at the moment the picture
    // is shown and not when an event loop gets to it. onPaint() owns the frame and must free it.
    connect(decoder.get(), &Decoder::Paint, this, [this](AVFrame *f) { onPaint(f); }, Qt::DirectConnection);
    if (options.timeoutSeconds > 0)
        QTimer::singleShot(options.timeoutSeconds * 1000, this, [this] {
            // The timeout is listed among the errors with code -1, so a run that was cut short can
            // be told from one that ended by itself.
            errors.append(QJsonArray{-1, 0, QStringLiteral("timed out")});
            finish();
        });

    Decoder::Options opts;
    opts.vgpu = options.vgpu;
    opts.vquality = options.quality;
    // Started just before play(), so the first-picture time includes opening the file. The decoder
    // gets a pointer to the item, which is a member for that reason: it has to outlast this call.
    clock.start();
    decoder->play(&item, 0, opts);
    return {};
}

// Handles one position report: -2 is the end, other negative values are only recorded, and the
// rest are seconds that may set off the next seek.
void PlaybackRun::onPlaying(int second, bool seeked)
{
    // Reports already queued when the run finished can still arrive; they must not add positions
    // or start a seek.
    if (done)
        return;
    positions.append(second);
    if (second == -2) {
        finish();
        return;
    }
    if (second < 0)
        return;
    if (firstAudioMs < 0)
        firstAudioMs = clock.elapsed();
    lastSecond = second;
    {
        std::unique_lock<std::mutex> lock(paintMutex);
        // Without video no picture can close a seek's measurement, so the first report marked as
        // seeked does it instead.
        if (seekStartedMs >= 0 && !hasVideo && seeked) {
            seekMs.append(clock.elapsed() - seekStartedMs);
            seekStartedMs = -1;
        }
        if (seekStartedMs >= 0)
            return; // one seek at a time
    }
    // At or past the second, as a report may skip the exact one. Seeks run in the order given, one
    // per report, so a later one with an earlier second waits for those before it.
    if (nextSeek < options.seeks.size() && second >= options.seeks[nextSeek].at) {
        const PlaybackOptions::Seek &s = options.seeks[nextSeek++];
        // A relative seek counts from the reported second, not from the one asked for: "+10@30"
        // met at 31 goes to 41 with flags 16, "-5@30" goes to 26 with flags 1, and "90@30" goes to
        // 90 with flags 0.
        const int target = s.relative ? second + s.target : s.target;
        const int flags = !s.relative ? 0 : s.target < 0 ? 1 : 16;
        const bool accepted = target <= decoder->availableSeconds();
        std::unique_lock<std::mutex> lock(paintMutex);
        if (accepted) {
            // Set before the decoder is told to seek, or the seek's first picture could reach
            // onPaint() while no seek is noted and go unmeasured.
            seekStartedMs = clock.elapsed();
        } else {
            seekMs.append(-1); // beyond what is playable: the decoder ignores it
        }
        // The lock is released first because onPaint() takes the same mutex on another thread;
        // holding it through a call into the decoder could block both.
        lock.unlock();
        decoder->seek(target, flags);
    }
}

void PlaybackRun::onPaint(AVFrame *frame)
{
    const Player &player = decoder->player();
    // Audio bytes the player has taken but not yet written: 20000 taken and 16000 written give
    // 4000. This and the time are read before locking, so a wait for the mutex does not distort
    // them.
    const qint64 lag = player.audioBytesTaken() - player.audioBytesWritten();
    const qint64 now = clock.elapsed();
    {
        std::unique_lock<std::mutex> lock(paintMutex);
        // Pictures after the end belong to the rewind and are not counted, but the frame still has
        // to be freed.
        if (ended) {
            lock.unlock();
            av_frame_free(&frame);
            return;
        }
        ++framesShown;
        if (firstPaintMs < 0) {
            firstPaintMs = now;
            if (options.mark)
                std::fputs("picture\n", stderr);
        }
        maxAudioLag = qMax(maxAudioLag, lag);
        // A picture counts as early once a whole period or more of audio is unwritten: with a
        // period of 4096 bytes, 4096 counts and 4095 does not.
        if (lag >= player.period())
            ++picturesEarly;
        lastPictureSize = QSize(frame->width, frame->height);
        lastPictureFormat = frame->format;
        // The first picture shown while the player resyncs is the seek's; pictures of the
        // old position that slipped in before the decoder ran the seek come without it.
        if (seekStartedMs >= 0 && player.isResyncing()) {
            seekMs.append(now - seekStartedMs);
            // Clearing the start time counts the seek once, though more pictures may come during
            // the same resync, and lets onPlaying() begin the next seek.
            seekStartedMs = -1;
            if (options.mark)
                std::fputs("seek\n", stderr);
        }
    }
    av_frame_free(&frame);
}

void PlaybackRun::finish()
{
    if (done)
        return;
    // The end, an error and the timeout can each lead here, and only the first one counts. The
    // flag is set before stopping, so reports that follow from the stop are ignored and finished()
    // is emitted once.
    done = true;
    decoder->stop(true);
    emit finished();
}

// Needs a start() that succeeded, as the decoder is used without a check. The lock keeps the
// picture figures consistent with each other.
QJsonObject PlaybackRun::result() const
{
    std::unique_lock<std::mutex> lock(paintMutex);
    QJsonObject o;
    const Player &player = decoder->player();
    const QAudioFormat format = player.outputFormat();
    const double bytesPerSecond = double(format.bytesPerFrame()) * format.sampleRate();
    o[QStringLiteral("frames_shown")] = framesShown;
    o[QStringLiteral("frames_decoded")] = decoder->framesDecoded();
    o[QStringLiteral("frames_dropped")] = decoder->framesDropped();
    // 16-bit stereo at 48000 Hz is 4 * 48000 = 192000 bytes a second, so 960000 bytes are 5
    // seconds. Without a valid output format the divisor is 0 and 0.0 is reported.
    o[QStringLiteral("audio_seconds_written")] = bytesPerSecond > 0 ? player.audioBytesWritten() / bytesPerSecond : 0.0;
    o[QStringLiteral("first_frame_ms")] = hasVideo ? firstPaintMs : firstAudioMs;
    QJsonArray seeks;
    for (qint64 ms : seekMs)
        seeks.append(ms);
    o[QStringLiteral("seek_ms")] = seeks;
    QJsonArray reports;
    for (int p : positions)
        reports.append(p);
    o[QStringLiteral("positions")] = reports;
    o[QStringLiteral("errors")] = errors;
    o[QStringLiteral("pictures_before_their_audio")] = picturesEarly;
    o[QStringLiteral("max_unwritten_audio_bytes")] = maxAudioLag;
    o[QStringLiteral("period_bytes")] = player.period();
    // The format is negative until a picture has been shown; both picture fields are then left
    // out. FFmpeg returns null for a format it has no name for, hence the "?".
    if (lastPictureFormat >= 0) {
        o[QStringLiteral("picture_size")] = QStringLiteral("%1x%2").arg(lastPictureSize.width()).arg(lastPictureSize.height());
        const char *name = av_get_pix_fmt_name(AVPixelFormat(lastPictureFormat));
        o[QStringLiteral("picture_format")] = QString::fromLatin1(name ? name : "?");
    }
    o[QStringLiteral("audio_format")] = QStringLiteral("%1 Hz, %2 ch, %3 bit").arg(format.sampleRate())
                                            .arg(format.channelCount()).arg(format.sampleSize());
    // Runs from the clock's start in start() to this call, not to the end of playback.
    o[QStringLiteral("wall_ms")] = clock.elapsed();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time of the whole process, all threads included. The microseconds are added
    // before dividing, so only one fraction is cut off: 1.6 s and 2.7 s give 3000 + 1300 = 4300
    // ms.
    o[QStringLiteral("cpu_ms")] = qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
                                  + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    // Linux gives ru_maxrss in kilobytes already, so it is not converted.
    o[QStringLiteral("peak_rss_kb")] = qint64(usage.ru_maxrss);
    return o;
}
