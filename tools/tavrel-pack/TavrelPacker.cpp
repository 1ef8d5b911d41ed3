/*
 * Runs passes over an input until one of them yields a result. A pass opens the input, sets up the
 * sound first because the video encoders take a pointer to its clock, then hands packets to the
 * sound track or to videoPacket(), which copies them into the main writer, decodes them for the
 * encoders, or does both. At the end of the input the video is flushed, the sound is continued up
 * to the last picture's end, the placement is checked and the writers produce their files. A
 * PackError becomes the result's error, while a PackRetry ends the pass and makes tavrelPack()
 * start again with more encoding.
 */
#include "tools/tavrel-pack/TavrelPacker.h"

#include "tools/tavrel-pack/DisplayTurn.h"
#include "tools/tavrel-pack/PackEncoders.h"
#include "tools/tavrel-pack/PackSound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace TavrelPack;

namespace {

// What a pass encodes although it could copy it: asked for by an earlier pass (PackRetry).
struct Choice {
    bool encodeVideo = false;
    bool encodeAudio = false;
};


QString pictures(int count)
{
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

// One pass over the input. Indices, timestamps and encoders keep their state after run(), so an
// object serves a single pass and a retry needs a new one.
class Packer {
public:
    Packer(const TavrelPackOptions &options, const Choice &choice) : m_options(options), m_choice(choice) {}

    // Throws PackRetry when the file has to be made another way.
    TavrelPackResult run()
    {
        TavrelPackResult result;
        try {
            pack(result);
            result.ok = true;
        } catch (const PackError &error) {
            result.error = error.text;
        }
        // Notes are handed over after a failure too, so the caller also sees what had been changed
        // up to that point.
        result.notes = m_notes;
        return result;
    }

private:
    void openInput()
    {
        AVFormatContext *raw = nullptr;
        const QByteArray path = m_options.input.toUtf8();
        const int ret = avformat_open_input(&raw, path.constData(), nullptr, nullptr);
        if (ret < 0)
            fail(QStringLiteral("cannot open %1: %2").arg(m_options.input, libraryError(ret)));
        // Ownership is taken only now because avformat_open_input() frees the context itself when
        // it fails.
        m_input.reset(raw);
        const int info = avformat_find_stream_info(raw, nullptr);
        if (info < 0)
            fail(QStringLiteral("cannot read the streams of %1: %2").arg(m_options.input, libraryError(info)));
        m_audioIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_audioIndex < 0)
            fail(QStringLiteral("%1 has no audio stream; a lesson needs sound").arg(m_options.input));
        // The audio stream is passed as the related one, so a file with several programs
        // preferably gives a picture that belongs to the chosen sound. A missing video is no
        // error: the index is then negative, which the rest of the class reads as sound only.
        m_videoIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, m_audioIndex, nullptr, 0);
        if (m_videoIndex >= 0 && (raw->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_videoIndex = -1; // cover art is not a video
    }

    // Decides between copying and encoding and prepares what videoPacket() needs. m_sound and
    // m_writers must be set before, as both are used here.
    void setUpVideo(TavrelPackResult &result)
    {
        if (m_videoIndex < 0)
            return;
        AVStream *stream = m_input->streams[m_videoIndex];
        const AVCodecParameters *par = stream->codecpar;
        const DisplayTurn turn = displayTurn(stream);
        if (!turn.error.isEmpty())
            fail(turn.error);
        if (!turn.none())
            m_notes.append(QStringLiteral("the video is shown turned by %1°; its pictures are turned and encoded again")
                               .arg(turn.degrees()));
        // H.264 extradata in the avcC form starts with version byte 1. Annex B extradata starts
        // with a zero byte instead and makes the video be encoded.
        const bool avcc = par->extradata_size > 6 && par->extradata[0] == 1;
        // Timestamps are derived from decoding order, so reordered frames cannot be copied.
        m_copyVideo = par->codec_id == AV_CODEC_ID_H264 && avcc && par->video_delay == 0 && turn.none()
                      && !m_choice.encodeVideo;
        if (m_copyVideo) {
            if (par->width <= 0 || par->width > 65535 || par->height <= 0 || par->height > 65535)
                fail(QStringLiteral("unusable video size %1×%2").arg(par->width).arg(par->height));
            // A pixel format that is not known is -1 in FFmpeg; it is stored as 0 rather than
            // wrapping round to 65535.
            m_writers.main->setVideo(uint16_t(std::max(par->format, 0)),
                                     QByteArray(reinterpret_cast<const char *>(par->extradata), par->extradata_size),
                                     par->width, par->height);
            result.videoCopied = true;
        }
        // Even a copied video is decoded when there is a low-complexity variant, since that one is
        // encoded from the pictures in either case.
        if (!m_copyVideo || m_writers.low) {
            m_videoDecoder = openDecoder(stream, m_options.threads);
            if (m_videoDecoder->width <= 0 || m_videoDecoder->height <= 0)
                fail(QStringLiteral("the video stream of %1 has no picture size").arg(m_options.input));
            if (!m_copyVideo)
                m_mainVideo.emplace(m_videoDecoder.get(), stream, false, m_options.threads, m_writers.main,
                                    turn.filter(), turn.swapsSize(), m_sound->clock(), &m_notes);
            // The null pointer stands where the main encoder gets the notes list, so remarks on
            // the same pictures are not collected twice.
            if (m_writers.low)
                m_lowVideo.emplace(m_videoDecoder.get(), stream, true, m_options.threads, m_writers.low,
                                   turn.filter(), turn.swapsSize(), m_sound->clock(), nullptr);
        }
    }

    // Takes one packet of the video stream, or nullptr once at the end of the input to flush the
    // decoder and the encoders.
    void videoPacket(AVPacket *packet)
    {
        AVStream *stream = m_input->streams[m_videoIndex];
        if (packet) {
            const int64_t shown = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (shown != AV_NOPTS_VALUE) {
                // Presentation time plus duration gives the moment the picture ends. With a time
                // base of 1/90000, a pts of 180000 and a duration of 3000 this is 183000 ticks, or
                // 2033333 microseconds. The maximum is kept because packets arrive in decoding
                // order, where the last one need not be shown last.
                const int64_t end = av_rescale_q(shown + std::max<int64_t>(packet->duration, 0), stream->time_base,
                                                 microsecondBase);
                m_videoEnd = m_videoEnd == AV_NOPTS_VALUE ? end : std::max(m_videoEnd, end);
            }
        }
        if (m_copyVideo && packet) {
            // Decoding time comes first here, unlike above, because the writer sorts pictures by
            // it. A packet with no time at all takes that of the packet before; the writer's
            // stable sort then keeps the two in order.
            const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (!m_writers.main->addVideo(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size),
                                          packet->flags & AV_PKT_FLAG_KEY,
                                          time == AV_NOPTS_VALUE ? m_lastVideoTime
                                                                 : av_rescale_q(time, stream->time_base, microsecondBase)))
                fail(m_writers.main->error());
            if (time != AV_NOPTS_VALUE)
                m_lastVideoTime = av_rescale_q(time, stream->time_base, microsecondBase);
        }
        // There is no decoder when the video is copied and no low-complexity variant is wanted.
        if (!m_videoDecoder)
            return;
        // A null packet drains the decoder. The pictures it still holds reach the encoders here,
        // which is why the encoders are flushed only afterwards.
        decode(m_videoDecoder.get(), packet, m_frame.get(), [&](AVFrame *frame) {
            frame->pts = frame->best_effort_timestamp;
            if (m_mainVideo)
                m_mainVideo->push(frame);
            if (m_lowVideo)
                m_lowVideo->push(frame);
        });
        if (!packet) {
            if (m_mainVideo)
                m_mainVideo->push(nullptr);
            if (m_lowVideo)
                m_lowVideo->push(nullptr);
        }
    }

    // Every picture has its own place before an audio packet, none past the sound's end.
    void checkPlacement(uint32_t duration)
    {
        // Uses the same duration and origin as the later finish(), so what is judged here is what
        // gets written.
        const TavrelWriter::Placement placement = m_writers.main->place(duration, m_sound->clock()->origin);
        const int64_t packet = m_sound->clock()->packetMicroseconds(1);
        // A copied picture moved by less than a packet is still at its place; more, and
        // only encoding (which leaves out what the player could not show) keeps the rest.
        if (m_copyVideo && placement.latest > packet)
            throw PackRetry{QStringLiteral("the pictures come closer together than the sound's packets (one every %1 ms): "
                                           "%2 would be shown up to %3 ms late; the video is encoded again with at most "
                                           "one picture per packet")
                                .arg(double(packet) / 1000, 0, 'f', 1).arg(pictures(placement.moved))
                                .arg(placement.latest / 1000),
                            true, false};
        if (m_mainVideo && m_mainVideo->dropped() > 0)
            m_notes.append(QStringLiteral("%1 of the %2 pictures left out: they came closer together than the sound's "
                                          "packets (one every %3 ms), and the player would show them at the same moment "
                                          "as the next")
                               .arg(m_mainVideo->dropped()).arg(m_mainVideo->pictures())
                               .arg(double(packet) / 1000, 0, 'f', 1));
        if (placement.moved > 0)
            m_notes.append(QStringLiteral("%1 shown up to %2 ms after their time, to keep one picture per audio packet")
                               .arg(pictures(placement.moved)).arg(placement.latest / 1000));
        if (placement.dropped > 0)
            m_notes.append(QStringLiteral("the video is cut at the end of the sound (%1): %2 left out")
                               .arg(secondsText(m_writers.main->audioMicroseconds()), pictures(placement.dropped)));
    }

    void pack(TavrelPackResult &result)
    {
        if (m_options.input.isEmpty() || m_options.output.isEmpty())
            fail(QStringLiteral("no input or output file given"));
        // The outputs replace their files only at the end, but then the source would be gone.
        const QString source = QFileInfo(m_options.input).canonicalFilePath();
        // A source without a canonical path, such as one that is not a local file, gives an empty
        // string and skips the comparison. Links are resolved, so an output that reaches the input
        // through a link is found as well.
        for (const QString &out : {m_options.output, m_options.lowOutput})
            if (!out.isEmpty() && !source.isEmpty() && QFileInfo(out).canonicalFilePath() == source)
                fail(QStringLiteral("%1 would overwrite the input").arg(out));
        // Absolute paths are compared here because canonicalFilePath() is empty for files that do
        // not exist yet, which is usual for outputs.
        if (!m_options.lowOutput.isEmpty()
            && QFileInfo(m_options.lowOutput).absoluteFilePath() == QFileInfo(m_options.output).absoluteFilePath())
            fail(QStringLiteral("the low-complexity variant needs a file name of its own"));
        openInput();
        TavrelWriter main(m_options.output);
        std::optional<TavrelWriter> low;
        m_writers.main = &main;
        if (!m_options.lowOutput.isEmpty())
            m_writers.low = &low.emplace(m_options.lowOutput);
        // Must come before setUpVideo(), which dereferences m_sound for its clock.
        m_sound.emplace(m_input->streams[m_audioIndex], m_choice.encodeAudio, m_options.threads, m_writers, &m_notes);
        result.audioCopied = m_sound->copied();
        setUpVideo(result);

        // The container's start time and duration are in microseconds, like the rescaled packet
        // times below. An unknown duration becomes 0 and turns off progress reports until the
        // final 1.0.
        const int64_t start = m_input->start_time != AV_NOPTS_VALUE ? m_input->start_time : 0;
        const int64_t length = m_input->duration > 0 ? m_input->duration : 0;
        PacketPtr packet(av_packet_alloc());
        for (;;) {
            const int ret = av_read_frame(m_input.get(), packet.get());
            if (ret == AVERROR_EOF)
                break;
            if (ret < 0)
                fail(QStringLiteral("cannot read %1: %2").arg(m_options.input, libraryError(ret)));
            AVStream *stream = m_input->streams[packet->stream_index];
            if (packet->stream_index == m_audioIndex)
                m_sound->packet(packet.get());
            else if (packet->stream_index == m_videoIndex)
                videoPacket(packet.get());
            if (m_options.progress && length > 0 && packet->dts != AV_NOPTS_VALUE) {
                // Example: with a start of 500000 and a length of 10000000, a packet at 3000000
                // gives 0.25. The clamp covers packets before the start or beyond the stated
                // duration.
                const int64_t at = av_rescale_q(packet->dts, stream->time_base, microsecondBase) - start;
                m_options.progress(std::clamp(double(at) / double(length), 0.0, 1.0));
            }
            av_packet_unref(packet.get());
        }
        if (m_videoIndex >= 0)
            videoPacket(nullptr);
        // Has to wait until all packets are read, because only then is m_videoEnd final and tells
        // how far silence is needed. Without video it is still AV_NOPTS_VALUE.
        m_sound->finish(m_videoEnd);
        if (m_options.progress)
            m_options.progress(1.0);

        if (main.audioCount() == 0)
            fail(QStringLiteral("%1 gave no audio packets").arg(m_options.input));
        if (!m_sound->configured())
            fail(QStringLiteral("%1 carries no AAC configuration").arg(m_options.input));
        // Rounded to the nearest second, but at least 1: 12499999 microseconds give 12, 12500000
        // give 13, and 300000 would give 0 and become 1.
        const uint32_t duration = uint32_t(std::max<int64_t>(1, (main.audioMicroseconds() + 500000) / 1000000));
        // Must run before any finish(): a PackRetry thrown here leaves existing output files
        // untouched, since the writers open them only in finish().
        checkPlacement(duration);
        for (TavrelWriter *w : {m_writers.main, m_writers.low})
            if (w && !w->finish(duration, m_sound->clock()->origin))
                fail(w->error());
        result.audioPackets = main.audioCount();
        // Pictures beyond the end of the sound were added to the writer but are not in the file,
        // so they are subtracted.
        result.videoPackets = main.videoCount() - main.place(duration, m_sound->clock()->origin).dropped;
    }

    TavrelPackOptions m_options;
    Choice m_choice;
    QStringList m_notes;
    InputPtr m_input;
    int m_audioIndex = -1;
    int m_videoIndex = -1;
    // Points at the writers that are local variables of pack(), so it may be used only while
    // pack() runs.
    Writers m_writers;

    // Declared before the video encoders so that it is destroyed after them; they were given a
    // pointer to its clock.
    std::optional<SoundTrack> m_sound;

    bool m_copyVideo = false;
    // Microseconds on the input's clock; stands in for the time of copied packets that have none.
    int64_t m_lastVideoTime = 0;
    int64_t m_videoEnd = AV_NOPTS_VALUE;   // end of the last picture, microseconds, input clock
    CodecPtr m_videoDecoder;
    std::optional<VideoEncoder> m_mainVideo;
    std::optional<VideoEncoder> m_lowVideo;
    FramePtr m_frame{av_frame_alloc()};
};

} // namespace

TavrelPackResult tavrelPack(const TavrelPackOptions &options)
{
    // A pass that finds it cannot copy a stream correctly asks for another that encodes
    // it; there are two streams, so at most three passes.
    Choice choice;
    // Reasons of the abandoned passes. Their other notes are lost with their Packer, so these are
    // put in front of the final pass's notes.
    QStringList why;
    for (;;) {
        try {
            TavrelPackResult result = Packer(options, choice).run();
            result.notes = why + result.notes;
            return result;
        } catch (const PackRetry &retry) {
            why.append(retry.why);
            // Requests add up: a stream that one pass asked to encode stays encoded in later ones.
            // Every retry must therefore switch on something new, and one that does not would
            // repeat forever, so it is returned as an error.
            const Choice next{choice.encodeVideo || retry.encodeVideo, choice.encodeAudio || retry.encodeAudio};
            if (next.encodeVideo == choice.encodeVideo && next.encodeAudio == choice.encodeAudio) {
                TavrelPackResult result;
                result.error = retry.why;
                return result;
            }
            choice = next;
        }
    }
}
