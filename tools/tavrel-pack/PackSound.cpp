/*
 * Brings a stream's sound to the writers as AAC packets, either copied through the aac_adtstoasc
 * filter or decoded, resampled and encoded again. SoundTrack picks the path once, in its
 * constructor, and m_bsf being set marks the copying one. It also keeps the clock that places
 * pictures among the sound packets. packet() takes the input in order; finish() must come last,
 * because it flushes the path and fills up with silence to the end of the pictures. If copied AAC
 * cannot be continued that way, finish() throws a PackRetry that asks for encoding.
 */
#include "tools/tavrel-pack/PackSound.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>

namespace TavrelPack {

namespace {

QString layoutName(const AVChannelLayout &layout)
{
    char name[128] = {};
    av_channel_layout_describe(&layout, name, sizeof name);
    return QString::fromUtf8(name);
}

} // namespace

// Encodes silence and returns exactly `packets` packets, or an empty vector when that cannot be
// done; nothing is thrown for a missing or unwilling encoder, so the caller has to test for empty.
QVector<QByteArray> aacSilence(const QByteArray &config, int channels, int sampleRate, int packets)
{
    QVector<QByteArray> out;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || packets <= 0 || channels <= 0 || sampleRate <= 0)
        return out;
    CodecPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder)
        return out;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = sampleRate;
    av_channel_layout_default(&encoder->ch_layout, channels);
    encoder->time_base = AVRational{1, sampleRate};
    encoder->bit_rate = 32000 * channels;
    encoder->thread_count = 1;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0)
        return out;
    // The first two bytes hold the object type, the rate, the channels and the frame
    // length; a configuration that says more must match all of it.
    const QByteArray own(reinterpret_cast<const char *>(encoder->extradata), encoder->extradata_size);
    // The file describes its sound with one configuration, so silence made under another would not
    // fit the copied packets. A mismatch returns empty, which makes finish() ask for encoding.
    if (config.size() < 2 || !(config == own || (config.size() == 2 && own.startsWith(config))))
        return out;

    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        return out;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = sampleRate;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    frame->nb_samples = encoder->frame_size;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return out;
    // av_frame_get_buffer() does not clear the samples. One silent frame is enough, as it is sent
    // again with a new timestamp each time.
    av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, channels, AV_SAMPLE_FMT_FLTP);
    auto take = [&](AVPacket *p) { out.append(QByteArray(reinterpret_cast<const char *>(p->data), p->size)); };
    // The encoder may hold back its first packets, so one frame more than needed is allowed: for 3
    // packets at most 4 frames are sent. The flush below brings out the rest, and surplus packets
    // are cut off.
    for (int i = 0; out.size() < packets && i <= packets; ++i) {
        frame->pts = int64_t(i) * frame->nb_samples;
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0)
            return {};
        drain(encoder.get(), packet.get(), take);
    }
    avcodec_send_frame(encoder.get(), nullptr);
    drain(encoder.get(), packet.get(), take);
    if (out.size() < packets)
        return {};
    out.resize(packets);
    return out;
}

// A listed rate is kept: 44100 stays 44100, while 96000 and 7350 become 48000.
int encodedSampleRate(int sourceRate)
{
    // 88.2 and 96 kHz do not fit the header's 16 bits; like every rate the encoder does
    // not take, they become 48 kHz.
    static const int rates[] = {64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    for (int r : rates)
        if (r == sourceRate)
            return r;
    return 48000;
}

AudioEncoder::AudioEncoder(AVCodecContext *decoder, AVRational timeBase, int threads, QStringList *notes)
    : m_inFormat(decoder->sample_fmt), m_inRate(decoder->sample_rate), m_timeBase(timeBase)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        fail(QStringLiteral("this FFmpeg has no AAC encoder"));
    const int rate = encodedSampleRate(decoder->sample_rate);
    // Six channels become two; mono stays mono.
    const int channels = decoder->ch_layout.nb_channels >= 2 ? 2 : 1;
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder)
        fail(QStringLiteral("out of memory"));
    m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_encoder->sample_rate = rate;
    av_channel_layout_default(&m_encoder->ch_layout, channels);
    m_encoder->bit_rate = channels == 2 ? 128000 : 64000;
    m_encoder->time_base = AVRational{1, rate};
    m_encoder->thread_count = threads;
    check(avcodec_open2(m_encoder.get(), codec, nullptr), "cannot open the AAC encoder");

    // An unspecified layout has only a channel count. The graph needs a named layout to mix from,
    // so the default one for that count is taken, stereo for two.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&m_inLayout, decoder->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&m_inLayout, &decoder->ch_layout);
    const QString inName = layoutName(m_inLayout);
    const QString outName = layoutName(m_encoder->ch_layout);
    if (notes && decoder->ch_layout.nb_channels > channels)
        notes->append(QStringLiteral("the sound's %1 channels (%2) are mixed down to %3 (%4)")
                          .arg(decoder->ch_layout.nb_channels).arg(inName).arg(channels).arg(outName));
    if (notes && rate != decoder->sample_rate)
        notes->append(QStringLiteral("the sound's %1 Hz are resampled to %2 Hz").arg(decoder->sample_rate).arg(rate));
    const QString args = QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
                             .arg(timeBase.num).arg(timeBase.den).arg(decoder->sample_rate)
                             .arg(QString::fromUtf8(av_get_sample_fmt_name(decoder->sample_fmt)), inName);
    // Brings the sound to the rate, sample format and layout the encoder was opened with.
    m_graph.build(false, args, QStringLiteral("aresample=%1,aformat=sample_fmts=fltp:channel_layouts=%2").arg(rate).arg(outName));
    // The encoder takes frames of its own fixed size, whereas decoded frames can have another. The
    // sink regroups the samples, and only the last frame at the end may be shorter.
    av_buffersink_set_frame_size(m_graph.sink, m_encoder->frame_size);
}

AudioEncoder::~AudioEncoder()
{
    // A layout with a custom channel order holds allocated memory.
    av_channel_layout_uninit(&m_inLayout);
}

void AudioEncoder::push(AVFrame *frame, Writers &writers)
{
    if (frame) {
        // Counted at the source's rate, before resampling, because padTo() measures in the same
        // unit. m_nextPts is where this frame ends, so silence added later follows on directly.
        m_inputSamples += frame->nb_samples;
        if (frame->pts != AV_NOPTS_VALUE && frame->sample_rate > 0)
            m_nextPts = frame->pts + av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, m_timeBase);
    }
    check(av_buffersrc_add_frame_flags(m_graph.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF), "cannot filter audio");
    for (;;) {
        FramePtr out(av_frame_alloc());
        const int ret = av_buffersink_get_frame(m_graph.sink, out.get());
        if (ret == AVERROR(EAGAIN))
            return;
        // Comes after a null frame: the encoder is flushed and its last packets are written.
        if (ret == AVERROR_EOF) {
            check(avcodec_send_frame(m_encoder.get(), nullptr), "encoding failed");
            encode(writers);
            return;
        }
        check(ret, "cannot filter audio");
        // Timestamps are counted anew from the samples that left the graph, so the encoder sees an
        // unbroken row whatever the input's timestamps do.
        out->pts = m_samples;
        m_samples += out->nb_samples;
        check(avcodec_send_frame(m_encoder.get(), out.get()), "encoding failed");
        encode(writers);
    }
}

// Adds silence until `samples` input samples have been pushed. The loop ends because push() counts
// the silent frames too: 10000 missing samples go as 4096, 4096 and 1808. It has to run before the
// null frame, after which the graph takes no more.
void AudioEncoder::padTo(int64_t samples, Writers &writers)
{
    while (m_inputSamples < samples) {
        FramePtr silence(av_frame_alloc());
        if (!silence)
            fail(QStringLiteral("out of memory"));
        // Silence enters at the graph's source, so it needs the decoder's format, rate and layout,
        // not the encoder's.
        silence->format = m_inFormat;
        silence->sample_rate = m_inRate;
        check(av_channel_layout_copy(&silence->ch_layout, &m_inLayout), "out of memory");
        silence->nb_samples = int(std::min<int64_t>(samples - m_inputSamples, 4096));
        check(av_frame_get_buffer(silence.get(), 0), "out of memory");
        av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, m_inLayout.nb_channels, m_inFormat);
        silence->pts = m_nextPts;
        push(silence.get(), writers);
    }
}

void AudioEncoder::encode(Writers &writers)
{
    drain(m_encoder.get(), m_packet.get(), [&](AVPacket *p) {
        // The encoder's time base is one sample, so a duration is a sample count as it stands; a
        // packet without one counts as a full frame.
        const int64_t samples = p->duration > 0 ? p->duration : m_encoder->frame_size;
        writers.addAudio(QByteArray(reinterpret_cast<const char *>(p->data), p->size), int(samples));
    });
}

SoundTrack::SoundTrack(AVStream *stream, bool encode, int threads, Writers &writers, QStringList *notes)
    : m_stream(stream), m_writers(writers), m_notes(notes)
{
    const AVCodecParameters *par = stream->codecpar;
    // When the container gives no start time, packet() takes it from the first packet that has a
    // timestamp.
    if (stream->start_time != AV_NOPTS_VALUE)
        m_start = av_rescale_q(stream->start_time, stream->time_base, microsecondBase);
    // The header keeps the rate in 16 bits; AAC at a higher rate is encoded again.
    const bool fits = par->sample_rate > 0 && par->sample_rate <= 65535;
    if (par->codec_id == AV_CODEC_ID_AAC && fits && !encode) {
        // Raw AAC frames and their configuration, whether the input carries ADTS or not.
        const AVBitStreamFilter *filter = av_bsf_get_by_name("aac_adtstoasc");
        AVBSFContext *bsf = nullptr;
        if (!filter)
            fail(QStringLiteral("this FFmpeg has no aac_adtstoasc filter"));
        check(av_bsf_alloc(filter, &bsf), "cannot set up the AAC filter");
        // Owned from here on, so the filter is freed if one of the checks below throws.
        m_bsf.reset(bsf);
        check(avcodec_parameters_copy(bsf->par_in, par), "cannot set up the AAC filter");
        bsf->time_base_in = stream->time_base;
        check(av_bsf_init(bsf), "cannot set up the AAC filter");
        // ADTS input has no separate configuration before its first frame has been filtered, so
        // this can be empty; packet() then takes it from that frame's side data.
        m_config = QByteArray(reinterpret_cast<const char *>(bsf->par_out->extradata), bsf->par_out->extradata_size);
        m_channels = par->ch_layout.nb_channels;
        m_sampleRate = par->sample_rate;
        m_frameSize = par->frame_size > 0 ? par->frame_size : 1024;
    } else {
        m_decoder = openDecoder(stream, threads);
        m_encoder.emplace(m_decoder.get(), stream->time_base, threads, notes);
        const AVCodecContext *enc = m_encoder->context();
        m_config = QByteArray(reinterpret_cast<const char *>(enc->extradata), enc->extradata_size);
        m_channels = enc->ch_layout.nb_channels;
        m_sampleRate = enc->sample_rate;
        m_frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
    }
    if (m_sampleRate <= 0 || m_sampleRate > 65535)
        fail(QStringLiteral("unusable audio sample rate %1").arg(m_sampleRate));
    // AudioClock::slot() relies on every packet having this length.
    m_clock.packetSamples = m_frameSize;
    m_clock.sampleRate = m_sampleRate;
    setOrigin();
    // Otherwise the writers are described in packet(), just before they get the first sound
    // packet.
    if (configured())
        describe();
}

void SoundTrack::describe()
{
    for (TavrelWriter *w : {m_writers.main, m_writers.low})
        if (w)
            w->setAudio(AV_SAMPLE_FMT_FLTP, m_config, m_channels, m_sampleRate);
}

// Where the file's sound starts on the input's clock: the first sound, or, when the sound
// is encoded again, the encoder's priming before it.
void SoundTrack::setOrigin()
{
    m_clock.origin = m_start == AV_NOPTS_VALUE ? 0 : m_start;
    // With 1024 samples of priming at 48000 Hz the origin lies 21333 µs before the first sound. It
    // is worked out from m_start each time, so a second call does not subtract the priming twice.
    if (m_encoder)
        m_clock.origin -= int64_t(m_encoder->delaySamples()) * 1000000 / m_sampleRate;
}

// A null packet flushes the filter or the decoder, but not the encoder; finish() does that after
// any padding.
void SoundTrack::packet(AVPacket *packet)
{
    // Only the first timestamp counts. The origin moves with it, so slots asked for earlier were
    // based on a start of 0.
    if (m_start == AV_NOPTS_VALUE && packet && packet->pts != AV_NOPTS_VALUE) {
        m_start = av_rescale_q(packet->pts, m_stream->time_base, microsecondBase);
        setOrigin();
    }
    if (!m_bsf) {
        decode(m_decoder.get(), packet, m_frame.get(), [&](AVFrame *frame) { m_encoder->push(frame, m_writers); });
        return;
    }
    // The filter takes over the packet's data and leaves the caller's packet blank. It may give
    // back none or several, so it is emptied before the next one is sent.
    check(av_bsf_send_packet(m_bsf.get(), packet), "cannot filter AAC");
    for (;;) {
        const int ret = av_bsf_receive_packet(m_bsf.get(), m_filtered.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        check(ret, "cannot filter AAC");
        if (!configured()) {
            size_t size = 0;
            if (const uint8_t *data = av_packet_get_side_data(m_filtered.get(), AV_PKT_DATA_NEW_EXTRADATA, &size))
                m_config = QByteArray(reinterpret_cast<const char *>(data), int(size));
            describe();
        }
        // Every AAC frame holds the same number of samples; container timestamps
        // (Matroska's milliseconds) are too coarse to count them.
        m_writers.addAudio(QByteArray(reinterpret_cast<const char *>(m_filtered->data), m_filtered->size), m_frameSize);
        av_packet_unref(m_filtered.get());
    }
}

// The sound lasts at least as long as the pictures: a picture after the sound's end would
// have no audio packet to stand before. Copied AAC is continued with silent packets of its
// own kind, encoded sound with silence before the encoder's flush.
void SoundTrack::finish(int64_t picturesEnd)
{
    const bool pictures = picturesEnd != AV_NOPTS_VALUE;
    if (m_bsf) {
        // Flushed first, so that the filter's last packets are part of the length read next.
        packet(nullptr);
        const int64_t sound = m_writers.main->audioMicroseconds();
        // Measured from the origin, like the length of the written sound. Without pictures it is 0
        // and nothing is added.
        const int64_t wanted = pictures ? picturesEnd - m_clock.origin : 0;
        if (wanted > sound) {
            const int64_t unit = int64_t(m_frameSize) * 1000000;
            // Rounded up to whole packets: 50000 µs missing at 48000 Hz are 2400 samples, so 3
            // packets of 1024.
            const int packets = int(((wanted - sound) * m_sampleRate + unit - 1) / unit);
            const QVector<QByteArray> silence = aacSilence(m_config, m_channels, m_sampleRate, packets);
            // Only the sound is asked to be encoded again; the flag for the video stays false.
            if (silence.isEmpty())
                throw PackRetry{QStringLiteral("the sound ends at %1, the pictures at %2, and this AAC stream cannot be "
                                               "continued with silence as it is; the sound is encoded again")
                                    .arg(secondsText(sound), secondsText(wanted)),
                                false, true};
            for (const QByteArray &p : silence)
                m_writers.addAudio(p, m_frameSize);
            padded(sound, picturesEnd);
        }
        return;
    }
    // Takes the decoder's last frames first, since the end of the sound is worked out from the
    // samples pushed so far.
    decode(m_decoder.get(), nullptr, m_frame.get(), [&](AVFrame *frame) { m_encoder->push(frame, m_writers); });
    const int rate = m_encoder->inputRate();
    const int64_t start = m_start == AV_NOPTS_VALUE ? 0 : m_start;
    const int64_t soundEnd = start + m_encoder->inputSamples() * 1000000 / rate;
    const bool padding = pictures && picturesEnd > soundEnd;
    // The target is rounded up to a whole sample. With a start of 0, pictures ending at 10.5 s and
    // 48000 Hz, it is 504000 samples; sound of 10 s has 480000, so 24000 are added.
    if (padding)
        m_encoder->padTo(((picturesEnd - start) * rate + 999999) / 1000000, m_writers);
    // Needed with or without padding: it ends the graph and brings out the packets the encoder
    // still holds.
    m_encoder->push(nullptr, m_writers);
    if (padding)
        padded(soundEnd - m_clock.origin, picturesEnd);
}

void SoundTrack::padded(int64_t soundBefore, int64_t picturesEnd)
{
    if (!m_notes)
        return;
    // Read after the silence was written, so the difference to soundBefore is what was added,
    // including the rounding to whole packets.
    const int64_t sound = m_writers.main->audioMicroseconds();
    m_notes->append(QStringLiteral("the sound ends at %1 and the pictures at %2: %3 of silence added, so every "
                                   "picture keeps its place")
                        .arg(secondsText(soundBefore), secondsText(picturesEnd - m_clock.origin), secondsText(sound - soundBefore)));
}

} // namespace TavrelPack
