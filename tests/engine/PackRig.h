// Sources made by the ffmpeg command line from its lavfi test sources, packed by the
// tavrel-pack tool as a publisher runs it, and read back through the program's own reader.
//
// Pictures carry their number in their brightness (16 + 3 × (n mod 64)), so a packed
// picture, copied or encoded again, tells which source picture it is.
#pragma once

#include "engine/TavrelFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>

namespace PackRig {

// The numbering filter for a lavfi picture source: append it after the source's options.
inline QString numbered() { return QStringLiteral(",format=yuv420p,geq=lum='16+3*mod(N\\,64)':cb=128:cr=128"); }

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = "timed out";
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// ffmpeg -v error -y ARGUMENTS OUT; an empty string or what went wrong.
inline QString ffmpeg(const QStringList &arguments, const QString &out)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return QStringLiteral("no ffmpeg program (scripts/install-deps.sh installs it)");
    const Run made = run(program, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                                      + arguments + QStringList{out});
    return made.status == 0 ? QString() : QString::fromLocal8Bit(made.err);
}

// The lines the tool wrote to standard error, without its name.
inline QStringList notes(const QByteArray &err)
{
    QStringList lines;
    for (const QByteArray &line : err.split('\n'))
        if (line.startsWith("tavrel-pack: "))
            lines.append(QString::fromUtf8(line.mid(13)));
    return lines;
}

struct InputClose { void operator()(AVFormatContext *c) const { avformat_close_input(&c); } };
struct CodecFree { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

// The source as FFmpeg reads it: picture times in presentation order, where the sound
// starts, where the last picture ends (all microseconds).
struct Source {
    QVector<int64_t> pictures;
    int64_t soundStart = 0;
    int64_t picturesEnd = 0;
};

inline bool readSource(const QString &path, Source *source)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    InputPtr input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return false;
    const int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const int video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (audio < 0 || video < 0)
        return false;
    const AVRational us{1, 1000000};
    const AVStream *sound = raw->streams[audio];
    source->soundStart = sound->start_time == AV_NOPTS_VALUE ? 0 : av_rescale_q(sound->start_time, sound->time_base, us);
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(raw, packet) >= 0) {
        if (packet->stream_index == video && packet->pts != AV_NOPTS_VALUE) {
            const AVRational tb = raw->streams[video]->time_base;
            source->pictures.append(av_rescale_q(packet->pts, tb, us));
            source->picturesEnd = std::max(source->picturesEnd, av_rescale_q(packet->pts + packet->duration, tb, us));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    std::sort(source->pictures.begin(), source->pictures.end());
    return !source->pictures.isEmpty();
}

// A packed file through the program's reader.
struct Packed {
    int64_t duration = 0;          // header, microseconds
    int audioPackets = 0;
    int sampleRate = 0;
    int channels = 0;
    int width = 0, height = 0;     // 0 without video
    QVector<int64_t> videoPts;     // as the reader delivers them
    QVector<int> audioBefore;      // per video packet: audio packets before it in the table
    QVector<int> pictures;         // per decoded picture: its source number
    QVector<uint8_t> firstLuma;    // the first picture's luma, width × height
    int64_t soundSamples = 0;      // decoded
};

inline int pictureNumber(const AVFrame *f, int previous)
{
    long sum = 0;
    int n = 0;
    for (int y = f->height / 4; y < f->height * 3 / 4; ++y)
        for (int x = f->width / 4; x < f->width * 3 / 4; ++x, ++n)
            sum += f->data[0][y * f->linesize[0] + x];
    const int level = int(std::lround((double(sum) / std::max(n, 1) - 16) / 3));
    // The smallest number above the previous one with this brightness.
    int number = ((level % 64) + 64) % 64;
    while (number <= previous)
        number += 64;
    return number;
}

inline bool readPacked(const QString &path, Packed *packed)
{
    AVFormatContext *raw = nullptr;
    if (tavrelOpenFile(&raw, path.toUtf8().constData()) < 0)
        return false;
    InputPtr input(raw);
    packed->duration = raw->duration;
    CodecPtr decoders[2];
    for (unsigned i = 0; i < raw->nb_streams && i < 2; ++i) {
        const AVCodecParameters *par = raw->streams[i]->codecpar;
        const AVCodec *codec = avcodec_find_decoder(par->codec_id);
        decoders[i].reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(decoders[i].get(), par);
        decoders[i]->thread_count = 1;
        if (avcodec_open2(decoders[i].get(), codec, nullptr) < 0)
            return false;
        if (i == 0) {
            packed->sampleRate = par->sample_rate;
            packed->channels = par->ch_layout.nb_channels;
        } else {
            packed->width = par->width;
            packed->height = par->height;
        }
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    auto receive = [&](int stream) {
        while (avcodec_receive_frame(decoders[stream].get(), frame) == 0) {
            if (stream == 0) {
                packed->soundSamples += frame->nb_samples;
            } else {
                if (packed->pictures.isEmpty())
                    for (int y = 0; y < frame->height; ++y)
                        for (int x = 0; x < frame->width; ++x)
                            packed->firstLuma.append(frame->data[0][y * frame->linesize[0] + x]);
                packed->pictures.append(pictureNumber(frame, packed->pictures.isEmpty() ? -1 : packed->pictures.last()));
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(raw, packet) >= 0) {
        const int stream = packet->stream_index;
        if (stream == 0) {
            ++packed->audioPackets;
        } else {
            packed->videoPts.append(packet->pts);
            packed->audioBefore.append(packed->audioPackets);
        }
        avcodec_send_packet(decoders[stream].get(), packet);
        receive(stream);
        av_packet_unref(packet);
    }
    for (int stream = 0; stream < 2; ++stream)
        if (decoders[stream]) {
            avcodec_send_packet(decoders[stream].get(), nullptr);
            receive(stream);
        }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return true;
}

} // namespace PackRig
