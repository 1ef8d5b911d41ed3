// The packer's sound: AAC copied as it is, or decoded and encoded again, and continued
// with silence when the pictures last longer. Failures are thrown as PackError (PackRetry
// when the sound has to be encoded after all). Used by the thread that packs.
#pragma once

#include "tools/tavrel-pack/PackEncoders.h"

#include <optional>

namespace TavrelPack {

// Packets of silence that continue a copied AAC stream of this configuration, channel
// count and sample rate: made by the AAC encoder, and only when its configuration is the
// stream's own (plain AAC-LC with 1024-sample frames). Empty when it cannot be done.
QVector<QByteArray> aacSilence(const QByteArray &config, int channels, int sampleRate, int packets);

// Sample rates a tavrel file can carry (its header holds 16 bits) and the AAC encoder takes.
int encodedSampleRate(int sourceRate);

// AAC encoding of decoded audio in 1024-sample frames: at most two channels, at a rate
// from encodedSampleRate(). What it changes is added to *notes.
class AudioEncoder {
public:
    AudioEncoder(AVCodecContext *decoder, AVRational timeBase, int threads, QStringList *notes);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder &) = delete;
    AudioEncoder &operator=(const AudioEncoder &) = delete;

    const AVCodecContext *context() const { return m_encoder.get(); }
    // Samples before the first sound sample in the encoded stream (the encoder's priming).
    int delaySamples() const { return m_encoder->initial_padding; }
    // Samples handed to push() so far, at the source's rate.
    int64_t inputSamples() const { return m_inputSamples; }
    int inputRate() const { return m_inRate; }

    // frame == nullptr flushes.
    void push(AVFrame *frame, Writers &writers);
    // Silence after the pushed sound until inputSamples() reaches `samples`.
    void padTo(int64_t samples, Writers &writers);

private:
    void encode(Writers &writers);

    CodecPtr m_encoder;
    Graph m_graph;
    PacketPtr m_packet{av_packet_alloc()};
    int64_t m_samples = 0;
    AVSampleFormat m_inFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout m_inLayout{};
    int m_inRate = 0;
    AVRational m_timeBase{1, 1};
    int64_t m_inputSamples = 0;
    int64_t m_nextPts = AV_NOPTS_VALUE;
};

// The input's sound stream on its way into the writers.
class SoundTrack {
public:
    // Copies AAC unless `encode` (or the rate does not fit the header); describes the
    // sound to the writers as soon as its configuration is known.
    SoundTrack(AVStream *stream, bool encode, int threads, Writers &writers, QStringList *notes);

    bool copied() const { return bool(m_bsf); }
    // The sound's packets on the input's clock; valid after the first packet at the latest.
    const AudioClock *clock() const { return &m_clock; }
    bool configured() const { return !m_config.isEmpty(); }

    void packet(AVPacket *packet);
    // The end of the input: flushes, and continues the sound with silence until
    // picturesEnd (input clock, microseconds; AV_NOPTS_VALUE when there are none).
    void finish(int64_t picturesEnd);

private:
    void describe();
    void setOrigin();
    void padded(int64_t soundBefore, int64_t picturesEnd);

    AVStream *m_stream;
    Writers &m_writers;
    QStringList *m_notes;
    BsfPtr m_bsf;
    PacketPtr m_filtered{av_packet_alloc()};
    FramePtr m_frame{av_frame_alloc()};
    CodecPtr m_decoder;
    std::optional<AudioEncoder> m_encoder;
    QByteArray m_config;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_frameSize = 1024;
    int64_t m_start = AV_NOPTS_VALUE; // first sound, microseconds on the input's clock
    AudioClock m_clock;
};

} // namespace TavrelPack
