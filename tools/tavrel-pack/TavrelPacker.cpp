#include "tools/tavrel-pack/TavrelPacker.h"

#include "tools/tavrel-pack/PackEncoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace TavrelPack;

namespace {

CodecPtr openDecoder(AVStream *stream, int threads)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        fail(QStringLiteral("no decoder for %1").arg(QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id))));
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        fail(QStringLiteral("out of memory"));
    check(avcodec_parameters_to_context(decoder.get(), stream->codecpar), "cannot set up the decoder");
    decoder->thread_count = threads;
    decoder->pkt_timebase = stream->time_base;
    check(avcodec_open2(decoder.get(), codec, nullptr), "cannot open the decoder");
    return decoder;
}

// Sends one packet (nullptr: flush) and hands every decoded frame to `sink`. Broken
// packets are skipped, as a player would.
template <typename Sink>
void decode(AVCodecContext *decoder, const AVPacket *packet, AVFrame *frame, Sink &&sink)
{
    for (;;) {
        const int sent = avcodec_send_packet(decoder, packet);
        // A decoder that wants its frames taken first gets the same packet again.
        for (;;) {
            const int ret = avcodec_receive_frame(decoder, frame);
            if (ret < 0)
                break;
            sink(frame);
            av_frame_unref(frame);
        }
        if (sent != AVERROR(EAGAIN))
            return;
    }
}

class Packer {
public:
    explicit Packer(const TavrelPackOptions &options) : m_options(options) {}

    TavrelPackResult run()
    {
        TavrelPackResult result;
        try {
            pack(result);
            result.ok = true;
        } catch (const PackError &error) {
            result.error = error.text;
        }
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
        m_input.reset(raw);
        const int info = avformat_find_stream_info(raw, nullptr);
        if (info < 0)
            fail(QStringLiteral("cannot read the streams of %1: %2").arg(m_options.input, libraryError(info)));
        m_audioIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_audioIndex < 0)
            fail(QStringLiteral("%1 has no audio stream; a lesson needs sound").arg(m_options.input));
        m_videoIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, m_audioIndex, nullptr, 0);
        if (m_videoIndex >= 0 && (raw->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_videoIndex = -1; // cover art is not a video
    }

    void setUpAudio(TavrelPackResult &result)
    {
        AVStream *stream = m_input->streams[m_audioIndex];
        const AVCodecParameters *par = stream->codecpar;
        if (par->codec_id == AV_CODEC_ID_AAC) {
            // Raw AAC frames and their configuration, whether the input carries ADTS or not.
            const AVBitStreamFilter *filter = av_bsf_get_by_name("aac_adtstoasc");
            AVBSFContext *bsf = nullptr;
            if (!filter)
                fail(QStringLiteral("this FFmpeg has no aac_adtstoasc filter"));
            check(av_bsf_alloc(filter, &bsf), "cannot set up the AAC filter");
            m_bsf.reset(bsf);
            check(avcodec_parameters_copy(bsf->par_in, par), "cannot set up the AAC filter");
            bsf->time_base_in = stream->time_base;
            check(av_bsf_init(bsf), "cannot set up the AAC filter");
            m_audioConfig = QByteArray(reinterpret_cast<const char *>(bsf->par_out->extradata), bsf->par_out->extradata_size);
            m_channels = par->ch_layout.nb_channels;
            m_sampleRate = par->sample_rate;
            m_frameSize = par->frame_size > 0 ? par->frame_size : 1024;
            result.audioCopied = true;
        } else {
            m_audioDecoder = openDecoder(stream, m_options.threads);
            m_audioEncoder.emplace(m_audioDecoder.get(), stream->time_base, m_options.threads);
            const AVCodecContext *enc = m_audioEncoder->context();
            m_audioConfig = QByteArray(reinterpret_cast<const char *>(enc->extradata), enc->extradata_size);
            m_channels = enc->ch_layout.nb_channels;
            m_sampleRate = enc->sample_rate;
        }
        if (m_sampleRate <= 0 || m_sampleRate > 65535)
            fail(QStringLiteral("unusable audio sample rate %1").arg(m_sampleRate));
    }

    void describeAudio()
    {
        for (TavrelWriter *w : {m_writers.main, m_writers.low})
            if (w)
                w->setAudio(AV_SAMPLE_FMT_FLTP, m_audioConfig, m_channels, m_sampleRate);
    }

    void setUpVideo(TavrelPackResult &result)
    {
        if (m_videoIndex < 0)
            return;
        AVStream *stream = m_input->streams[m_videoIndex];
        const AVCodecParameters *par = stream->codecpar;
        const bool avcc = par->extradata_size > 6 && par->extradata[0] == 1;
        // Timestamps are derived from decoding order, so reordered frames cannot be copied.
        m_copyVideo = par->codec_id == AV_CODEC_ID_H264 && avcc && par->video_delay == 0;
        if (m_copyVideo) {
            if (par->width <= 0 || par->width > 65535 || par->height <= 0 || par->height > 65535)
                fail(QStringLiteral("unusable video size %1×%2").arg(par->width).arg(par->height));
            m_writers.main->setVideo(uint16_t(std::max(par->format, 0)),
                                     QByteArray(reinterpret_cast<const char *>(par->extradata), par->extradata_size),
                                     par->width, par->height);
            result.videoCopied = true;
        }
        if (!m_copyVideo || m_writers.low) {
            m_videoDecoder = openDecoder(stream, m_options.threads);
            if (m_videoDecoder->width <= 0 || m_videoDecoder->height <= 0)
                fail(QStringLiteral("the video stream of %1 has no picture size").arg(m_options.input));
            if (!m_copyVideo)
                m_mainVideo.emplace(m_videoDecoder.get(), stream, false, m_options.threads, m_writers.main);
            if (m_writers.low)
                m_lowVideo.emplace(m_videoDecoder.get(), stream, true, m_options.threads, m_writers.low);
        }
    }

    void audioPacket(AVPacket *packet)
    {
        AVStream *stream = m_input->streams[m_audioIndex];
        if (m_audioStart == AV_NOPTS_VALUE && packet && packet->pts != AV_NOPTS_VALUE)
            m_audioStart = av_rescale_q(packet->pts, stream->time_base, microsecondBase);
        if (m_bsf) {
            check(av_bsf_send_packet(m_bsf.get(), packet), "cannot filter AAC");
            for (;;) {
                const int ret = av_bsf_receive_packet(m_bsf.get(), m_filtered.get());
                if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                    break;
                check(ret, "cannot filter AAC");
                if (m_audioConfig.isEmpty()) {
                    size_t size = 0;
                    if (const uint8_t *data = av_packet_get_side_data(m_filtered.get(), AV_PKT_DATA_NEW_EXTRADATA, &size))
                        m_audioConfig = QByteArray(reinterpret_cast<const char *>(data), int(size));
                    describeAudio();
                }
                m_writers.addAudio(QByteArray(reinterpret_cast<const char *>(m_filtered->data), m_filtered->size));
                m_audioSeconds += m_filtered->duration > 0 ? av_q2d(stream->time_base) * double(m_filtered->duration)
                                                           : double(m_frameSize) / m_sampleRate;
                av_packet_unref(m_filtered.get());
            }
        } else {
            decode(m_audioDecoder.get(), packet, m_frame.get(),
                   [&](AVFrame *frame) { m_audioEncoder->push(frame, m_writers, &m_audioSeconds); });
            if (!packet)
                m_audioEncoder->push(nullptr, m_writers, &m_audioSeconds);
        }
    }

    void videoPacket(AVPacket *packet)
    {
        AVStream *stream = m_input->streams[m_videoIndex];
        if (m_copyVideo && packet) {
            const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (!m_writers.main->addVideo(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size),
                                          packet->flags & AV_PKT_FLAG_KEY,
                                          time == AV_NOPTS_VALUE ? m_lastVideoTime
                                                                 : av_rescale_q(time, stream->time_base, microsecondBase)))
                fail(m_writers.main->error());
            if (time != AV_NOPTS_VALUE)
                m_lastVideoTime = av_rescale_q(time, stream->time_base, microsecondBase);
        }
        if (!m_videoDecoder)
            return;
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

    void pack(TavrelPackResult &result)
    {
        if (m_options.input.isEmpty() || m_options.output.isEmpty())
            fail(QStringLiteral("no input or output file given"));
        // The outputs replace their files only at the end, but then the source would be gone.
        const QString source = QFileInfo(m_options.input).canonicalFilePath();
        for (const QString &out : {m_options.output, m_options.lowOutput})
            if (!out.isEmpty() && !source.isEmpty() && QFileInfo(out).canonicalFilePath() == source)
                fail(QStringLiteral("%1 would overwrite the input").arg(out));
        if (!m_options.lowOutput.isEmpty()
            && QFileInfo(m_options.lowOutput).absoluteFilePath() == QFileInfo(m_options.output).absoluteFilePath())
            fail(QStringLiteral("the low-complexity variant needs a file name of its own"));
        openInput();
        TavrelWriter main(m_options.output);
        std::optional<TavrelWriter> low;
        m_writers.main = &main;
        if (!m_options.lowOutput.isEmpty())
            m_writers.low = &low.emplace(m_options.lowOutput);
        setUpAudio(result);
        if (!m_audioConfig.isEmpty() || !m_bsf)
            describeAudio();
        setUpVideo(result);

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
                audioPacket(packet.get());
            else if (packet->stream_index == m_videoIndex)
                videoPacket(packet.get());
            if (m_options.progress && length > 0 && packet->dts != AV_NOPTS_VALUE) {
                const int64_t at = av_rescale_q(packet->dts, stream->time_base, microsecondBase) - start;
                m_options.progress(std::clamp(double(at) / double(length), 0.0, 1.0));
            }
            av_packet_unref(packet.get());
        }
        audioPacket(nullptr);
        if (m_videoIndex >= 0)
            videoPacket(nullptr);
        if (m_options.progress)
            m_options.progress(1.0);

        if (main.audioCount() == 0)
            fail(QStringLiteral("%1 gave no audio packets").arg(m_options.input));
        if (m_audioConfig.isEmpty())
            fail(QStringLiteral("%1 carries no AAC configuration").arg(m_options.input));
        const uint32_t seconds = uint32_t(std::max<int64_t>(1, std::llround(m_audioSeconds)));
        const int64_t origin = m_audioStart == AV_NOPTS_VALUE ? 0 : m_audioStart;
        for (TavrelWriter *w : {m_writers.main, m_writers.low})
            if (w && !w->finish(seconds, origin))
                fail(w->error());
        result.audioPackets = main.audioCount();
        result.videoPackets = main.videoCount();
    }

    TavrelPackOptions m_options;
    InputPtr m_input;
    int m_audioIndex = -1;
    int m_videoIndex = -1;
    Writers m_writers;

    BsfPtr m_bsf;
    PacketPtr m_filtered{av_packet_alloc()};
    CodecPtr m_audioDecoder;
    std::optional<AudioEncoder> m_audioEncoder;
    QByteArray m_audioConfig;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_frameSize = 1024;
    double m_audioSeconds = 0;
    int64_t m_audioStart = AV_NOPTS_VALUE;

    bool m_copyVideo = false;
    int64_t m_lastVideoTime = 0;
    CodecPtr m_videoDecoder;
    std::optional<VideoEncoder> m_mainVideo;
    std::optional<VideoEncoder> m_lowVideo;
    FramePtr m_frame{av_frame_alloc()};
};

} // namespace

TavrelPackResult tavrelPack(const TavrelPackOptions &options)
{
    return Packer(options).run();
}
