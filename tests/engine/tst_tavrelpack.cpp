// The packer: copied and encoded streams, the low variant, the table layout, failures.
#include "common/MediaFixtures.h"
#include "engine/TavrelFormat.h"
#include "tools/tavrel-pack/TavrelPacker.h"
#include "tools/tavrel-pack/TavrelWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/adler32.h>
}

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// avformat_close_input takes the address of the pointer and sets it to null. Here that is the
// deleter's own parameter, which is enough because unique_ptr gives up its stored pointer anyway.
// The call frees the context together with its streams.
struct InputClose { void operator()(AVFormatContext *c) const { avformat_close_input(&c); } };
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;

// Sources and packed files both come through here: decodeAll passes Matroska, MP4, ADTS and
// MPEG-TS files as well as tavrel files. A null result stands for a failed open as well as for
// failed stream information, so callers test the pointer before they use it.
InputPtr openMedia(const QString &path)
{
    AVFormatContext *raw = nullptr;
    if (tavrelOpenFile(&raw, path.toUtf8().constData()) < 0)
        return nullptr;
    // From here on the context has one owner, so the early return below closes it too.
    InputPtr input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return nullptr;
    return input;
}

// What decoding a file gives: per stream type, the frames (pictures with a checksum of
// their pixels, sound with its sample count) and the raw packets.
struct Decoded {
    // In the order the decoder gives the pictures out, which is display order, so two files can be
    // compared element by element.
    QVector<quint32> pictures;
    // Counted per channel, as nb_samples is: a stereo frame of 1024 samples adds 1024, not 2048.
    qint64 samples = 0;
    int audioFrames = 0;
    QVector<QByteArray> audioPackets;
    QVector<QByteArray> videoPackets;
    int width = 0, height = 0;
};

// Sums the visible pixels of three planes and reads them as 8-bit 4:2:0: plane 0 at full size,
// planes 1 and 2 at half size in both directions. Another pixel format would give a sum over the
// wrong bytes.
quint32 pictureSum(const AVFrame *f)
{
    // Adler-32 starts at 1, and the running sum is carried through all rows and planes, so the
    // result also depends on their order.
    unsigned long sum = 1;
    for (int plane = 0; plane < 3; ++plane) {
        // Half sizes round up: a picture 15 rows high has 8 chroma rows, and 120 rows give 60.
        const int h = plane == 0 ? f->height : (f->height + 1) / 2;
        const int w = plane == 0 ? f->width : (f->width + 1) / 2;
        // The sum goes row by row because linesize can be larger than w. The padding behind a row
        // has no defined content and would make equal pictures differ.
        for (int y = 0; y < h; ++y)
            sum = av_adler32_update(sum, f->data[plane] + y * f->linesize[plane], w);
    }
    return quint32(sum);
}

// Reads the file from start to end with one decoder per sound or picture stream and adds the
// results to out, so the caller must pass a fresh Decoded. False means that the file or one of its
// decoders did not open; the fields may then be partly filled.
bool decodeAll(const QString &path, Decoded *out)
{
    InputPtr input = openMedia(path);
    if (!input)
        return false;
    AVFormatContext *ctx = input.get();
    // Indexed by stream number. Streams that are neither sound nor video keep a null entry, and
    // their packets are passed over in the read loop.
    std::vector<AVCodecContext *> decoders(ctx->nb_streams, nullptr);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters *par = ctx->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_AUDIO && par->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        const AVCodec *codec = avcodec_find_decoder(par->codec_id);
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], par);
        // With one thread there is no frame threading, which would hold pictures back by some
        // packets.
        decoders[i]->thread_count = 1;
        if (avcodec_open2(decoders[i], codec, nullptr) < 0)
            return false;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            out->width = par->width;
            out->height = par->height;
        }
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // Takes frames until the decoder has none ready. EAGAIN, the end of the stream and a decoding
    // error all end the loop alike; a lost frame shows up later as a wrong count.
    auto receive = [&](AVCodecContext *dec) {
        while (avcodec_receive_frame(dec, frame) == 0) {
            if (dec->codec_type == AVMEDIA_TYPE_VIDEO) {
                out->pictures.append(pictureSum(frame));
            } else {
                out->samples += frame->nb_samples;
                ++out->audioFrames;
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(ctx, packet) >= 0) {
        AVCodecContext *dec = decoders[packet->stream_index];
        if (dec) {
            // This constructor copies the bytes. The packet's own buffer is released at the end of
            // the round.
            const QByteArray bytes(reinterpret_cast<const char *>(packet->data), packet->size);
            (dec->codec_type == AVMEDIA_TYPE_VIDEO ? out->videoPackets : out->audioPackets).append(bytes);
            int sent;
            // A full decoder answers EAGAIN and has not taken the packet. Receiving frames makes
            // room, and then the same packet is sent again. Any other result ends the loop.
            do {
                sent = avcodec_send_packet(dec, packet);
                receive(dec);
            } while (sent == AVERROR(EAGAIN));
        }
        av_packet_unref(packet);
    }
    for (AVCodecContext *dec : decoders)
        if (dec) {
            // The null packet starts draining. Pictures held back for reordering come out now;
            // without this a stream with B-frames would lose its last ones.
            avcodec_send_packet(dec, nullptr);
            receive(dec);
            avcodec_free_context(&dec);
        }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return true;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so existence has
// to be checked separately where it matters.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first, and calls a
// slot once per row of the _data slot with its name. The slots share one temporary directory, so a
// file name used twice means the same file: some tests rely on that to build a source once, others
// remove or overwrite what the previous row left. A failing check returns from its slot at once.
class TestTavrelPack : public QObject {
    Q_OBJECT
private:
    // The directory and all files in it go away with the test object.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the packer in this process. Without a third argument lowOutput is an empty name, for
    // runs that make a single file. One thread is set for every run.
    TavrelPackResult pack(const QString &in, const QString &out, const QString &low = QString())
    {
        TavrelPackOptions options;
        options.input = in;
        options.output = out;
        options.lowOutput = low;
        options.threads = 1;
        return tavrelPack(options);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Several tests feed broken files or seek past the end on purpose, and FFmpeg would print
        // messages for them. What the checks need comes from return values and error texts.
        av_log_set_level(AV_LOG_QUIET);
    }

    // H.264 without reordering and AAC are copied: the same packets, the same pictures.
    void copiesH264AndAac()
    {
        const QString source = path(QStringLiteral("copy.mkv"));
        MediaFixtures::Media media;
        media.seconds = 3;
        QString error = MediaFixtures::makeSource(source, media);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The result tells what the packer claims; decoding both files below checks the claim
        // against the actual bytes.
        const TavrelPackResult result = pack(source, path(QStringLiteral("copy.tavrel")));
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.videoCopied);
        QVERIFY(result.audioCopied);

        Decoded in, out;
        QVERIFY(decodeAll(source, &in));
        QVERIFY(decodeAll(path(QStringLiteral("copy.tavrel")), &out));
        // Proves that the source itself is complete. Otherwise two equally short lists would pass
        // the comparison below.
        QCOMPARE(in.pictures.size(), media.seconds * media.fps);
        QCOMPARE(out.pictures, in.pictures);
        // Equal pictures could also come from a lossless encode. Equal packets show that the bytes
        // were passed on untouched, and that the reader removes the flag byte the container puts
        // before the payload.
        QCOMPARE(out.videoPackets, in.videoPackets);
        QCOMPARE(out.audioPackets, in.audioPackets);
        QCOMPARE(result.audioPackets, in.audioPackets.size());
        // One AAC packet decodes to one frame, so a difference would mean a packet that was
        // damaged or refused.
        QCOMPARE(out.audioFrames, out.audioPackets.size());
        // Every sound frame of the source decodes (the source's decoder drops the encoder's
        // priming samples; the tavrel file has no such note, so it plays them).
        QVERIFY(out.samples >= in.samples);
        // An AAC frame has 1024 samples, so the surplus may be two frames at most.
        QVERIFY(out.samples - in.samples <= 2048);
    }

    void encodesWhatItCannotCopy_data()
    {
        // The last three columns say whether the source has video at all and which streams the
        // packer must report as copied. Rows without video expect videoCopied to be false,
        // although they still name a video codec.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<bool>("bFrames");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("videoCopied");
        QTest::addColumn<bool>("audioCopied");
        QTest::newRow("mpeg4 video") << "m4.mkv" << "mpeg4" << false << "aac" << true << false << true;
        QTest::newRow("h264 with b-frames") << "bf.mkv" << "libx264" << true << "aac" << true << false << true;
        QTest::newRow("pcm audio") << "pcm.mkv" << "libx264" << false << "pcm_s16le" << true << true << false;
        QTest::newRow("audio only, aac") << "a.mp4" << "libx264" << false << "aac" << false << false << true;
        QTest::newRow("audio only, pcm") << "a.mkv" << "libx264" << false << "pcm_s16le" << false << false << false;
        // ADTS frames lose their headers; Annex B H.264 has no avcC to copy.
        QTest::newRow("adts audio") << "a.aac" << "libx264" << false << "aac" << false << false << true;
        QTest::newRow("mpeg-ts") << "t.ts" << "libx264" << false << "aac" << true << false << true;
    }

    void encodesWhatItCannotCopy()
    {
        QFETCH(QString, file);
        QFETCH(QString, videoCodec);
        QFETCH(bool, bFrames);
        QFETCH(QString, audioCodec);
        QFETCH(bool, video);
        QFETCH(bool, videoCopied);
        QFETCH(bool, audioCopied);
        MediaFixtures::Media media;
        media.videoCodec = videoCodec;
        media.bFrames = bFrames;
        media.audioCodec = audioCodec;
        media.video = video;
        const QString source = path(file);
        // The suffix is added, not exchanged: a.mp4, a.mkv and a.aac give three different outputs,
        // where a plain a.tavrel would be shared by three rows.
        const QString output = source + QStringLiteral(".tavrel");
        const QString error = MediaFixtures::makeSource(source, media);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const TavrelPackResult result = pack(source, output);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.videoCopied, videoCopied);
        QCOMPARE(result.audioCopied, audioCopied);

        Decoded in, out;
        QVERIFY(decodeAll(source, &in));
        QVERIFY(decodeAll(output, &out));
        // decodeAll has closed its own context, so the file is opened a second time to look at the
        // streams and the index.
        InputPtr tavrel = openMedia(output);
        QVERIFY(tavrel);
        // Sound is stream 0 and video, if there is any, stream 1. The other tests rely on these
        // numbers.
        QCOMPARE(int(tavrel->nb_streams), video ? 2 : 1);
        // This holds for the PCM rows too: sound that is not copied is encoded to AAC.
        QCOMPARE(tavrel->streams[0]->codecpar->codec_id, AV_CODEC_ID_AAC);
        QCOMPARE(out.pictures.size(), in.pictures.size());
        // decodeAll sets the width only when it meets a video stream, so 0 also shows that none
        // was written.
        QCOMPARE(out.width, video ? media.width : 0);
        QCOMPARE(out.audioFrames, result.audioPackets);
        // The whole sound is there, give or take the encoder's padding.
        QVERIFY2(qAbs(out.samples - media.seconds * media.sampleRate) <= 3 * 1024,
                 qPrintable(QString::number(out.samples)));
        // The duration is in microseconds and comes in whole seconds. A source of 2 s gives
        // exactly 2000000, even where the encoder's padding makes the decoded sound a little
        // longer.
        QCOMPARE(tavrel->duration, qint64(media.seconds) * 1000000);
        if (video) {
            QCOMPARE(tavrel->streams[1]->codecpar->codec_id, AV_CODEC_ID_H264);
            // The first video packet in the table is a keyframe.
            const AVIndexEntry *first = avformat_index_get_entry(tavrel->streams[1], 0);
            // The call returns null when the stream has no index entry, and the next line reads
            // through the pointer.
            QVERIFY(first);
            // The mask undoes the sign extension: -2 & 3 is 2 again.
            QCOMPARE(first->flags & 3, 2); // a two-bit field: 2 reads back as -2
        }
    }

    // One packer run gives both files. The low one has half the width and height, 320x240 becoming
    // 160x120, but as many pictures and the very same sound packets, so the two differ in picture
    // quality and size alone.
    void writesLowVariant()
    {
        const QString main = path(QStringLiteral("v.tavrel"));
        const QString low = path(QStringLiteral("vL.tavrel"));
        MediaFixtures::Media media;
        media.width = 320;
        media.height = 240;
        const QString error = MediaFixtures::makeTavrel(main, media, low);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Decoded full, small;
        QVERIFY(decodeAll(main, &full));
        QVERIFY(decodeAll(low, &small));
        QCOMPARE(full.width, 320);
        QCOMPARE(small.width, 160);
        QCOMPARE(small.height, 120);
        QCOMPARE(small.pictures.size(), full.pictures.size());
        QCOMPARE(small.audioPackets, full.audioPackets);
        QVERIFY(readFile(low).size() < readFile(main).size());
        InputPtr input = openMedia(low);
        QVERIFY(input);
        const AVCodecParameters *par = input->streams[1]->codecpar;
        // Byte 1 is read next, so there must be at least a few bytes of avcC.
        QVERIFY(par->extradata_size > 4);
        QCOMPARE(int(par->extradata[1]), 66); // avcC profile: baseline
    }

    // Video lands right before the first audio packet at or after its decoding time, in
    // sound time; two never share a place, and none stands past the sound's end.
    void interleavesByDecodingTime_data()
    {
        // Each row builds a small file of this many audio packets plus the video packets in
        // videoTimes.
        QTest::addColumn<int>("audio");
        QTest::addColumn<int>("samples"); // per audio packet at 4096 Hz; 0 = not given
        QTest::addColumn<int>("seconds");
        // Microseconds on the same clock as audioStart. The difference of the two is what decides
        // the place.
        QTest::addColumn<QVector<qint64>>("videoTimes");
        QTest::addColumn<qint64>("audioStart");
        // Places in the merged packet order, counted from 0. A video packet that goes before audio
        // packet k, with n video packets placed earlier, stands at k + n. Times without a position
        // here are expected to be dropped.
        QTest::addColumn<QVector<int>>("videoPositions");
        // D = 250 ms with 4 packets in 1 s.
        QTest::newRow("at the start") << 4 << 0 << 1 << QVector<qint64>{0} << qint64(0) << QVector<int>{0};
        // 100 ms goes before audio packet 1 (250 ms), so to place 1. 260 ms goes before packet 2,
        // with one video packet ahead of it: place 3. 750 ms is exactly packet 3's time: 3 + 2 =
        // 5.
        QTest::newRow("between") << 4 << 0 << 1 << QVector<qint64>{100000, 260000, 750000} << qint64(0)
                                 << QVector<int>{1, 3, 5};
        QTest::newRow("on an audio packet's time") << 4 << 0 << 1 << QVector<qint64>{250000} << qint64(0)
                                                   << QVector<int>{1};
        // The second and third would stand before the same audio packet as the one before.
        QTest::newRow("crowded") << 4 << 0 << 1 << QVector<qint64>{100000, 250000, 260000} << qint64(0)
                                 << QVector<int>{1, 3, 5};
        // 900 ms lies after the last audio packet's start at 750 ms but within the second of
        // sound, so the packet closes the file at place 4.
        QTest::newRow("after the last audio") << 4 << 0 << 1 << QVector<qint64>{900000} << qint64(0)
                                              << QVector<int>{4};
        // The place after the last audio packet can be taken once. 950 ms would need it again and
        // 1200 ms lies beyond the sound, so two of the three are dropped.
        QTest::newRow("past the end of the sound") << 4 << 0 << 1 << QVector<qint64>{900000, 950000, 1200000}
                                                   << qint64(0) << QVector<int>{4};
        // With the sound starting at 1000000 the two times count as 0 and 250 ms: before audio
        // packet 0, and before packet 1 with one video packet ahead, 1 + 1 = 2.
        QTest::newRow("shifted clock") << 4 << 0 << 1 << QVector<qint64>{1000000, 1250000} << qint64(1000000)
                                       << QVector<int>{0, 2};
        QTest::newRow("before the audio") << 4 << 0 << 1 << QVector<qint64>{-5000} << qint64(0) << QVector<int>{0};
        // Four packets of 1024 samples at 4096 Hz are 1 s of sound, although the header says
        // 2 s (D = 500 ms): 600 ms is in the third packet's sound, not the second's.
        QTest::newRow("sound time, not the header's") << 4 << 1024 << 2 << QVector<qint64>{600000, 760000}
                                                      << qint64(0) << QVector<int>{3, 5};
        // 1100 ms is within the header's 2 s but past the 1 s of real sound, so no video is left
        // in the file.
        QTest::newRow("sound time, past its end") << 4 << 1024 << 2 << QVector<qint64>{1100000} << qint64(0)
                                                  << QVector<int>{};
    }

    // Writes a file directly with TavrelWriter, without codecs, and reads it back with the
    // demuxer, noting the place of every video packet. The payloads are filler, so nothing here
    // may try to decode them.
    void interleavesByDecodingTime()
    {
        QFETCH(int, audio);
        QFETCH(int, samples);
        QFETCH(int, seconds);
        QFETCH(QVector<qint64>, videoTimes);
        QFETCH(qint64, audioStart);
        QFETCH(QVector<int>, videoPositions);
        const QString out = path(QStringLiteral("interleave.tavrel"));
        TavrelWriter writer(out);
        // At 4096 Hz a packet of 1024 samples lasts exactly 250000 microseconds, which keeps the
        // expected places free of rounding. Rows without a sample count use an ordinary rate.
        writer.setAudio(8, QByteArray("\x12\x10", 2), 1, samples ? 4096 : 44100);
        writer.setVideo(0, QByteArray("avcC"), 16, 16);
        // Sound payloads are 3 bytes and video payloads 5, so the sizes checked on reading show
        // whether a packet was filed under the wrong stream.
        for (int k = 0; k < audio; ++k)
            QVERIFY(writer.addAudio(QByteArray(3, 'a'), samples));
        for (int j = 0; j < videoTimes.size(); ++j)
            QVERIFY(writer.addVideo(QByteArray(5, 'v'), j == 0, videoTimes[j]));
        // Asked with the same arguments as finish, once all packets are in. Three times with one
        // expected position must give dropped = 2.
        const TavrelWriter::Placement placement = writer.place(uint32_t(seconds), audioStart);
        QCOMPARE(placement.dropped, videoTimes.size() - videoPositions.size());
        QVERIFY2(writer.finish(uint32_t(seconds), audioStart), qPrintable(writer.error()));

        AVFormatContext *raw = nullptr;
        QCOMPARE(tavrelOpenFile(&raw, out.toUtf8().constData()), 0);
        InputPtr input(raw);
        QVector<int> positions;
        // Starts below 0, since a first video packet at the very start has the timestamp 0.
        int64_t lastVideo = -1;
        AVPacket *packet = av_packet_alloc();
        for (;;) {
            // The position is taken before the read, because reading moves on to the next packet.
            const int64_t pos = tavrelNextPosition(raw);
            if (av_read_frame(raw, packet) < 0)
                break;
            if (packet->stream_index == 1) {
                positions.append(int(pos));
                QCOMPARE(packet->size, 5);
                // The current packet has just been appended, so a size of 1 means the first video
                // packet, the one that was written as a keyframe.
                QCOMPARE(bool(packet->flags & AV_PKT_FLAG_KEY), positions.size() == 1);
                // As no two video packets share a place, their timestamps must rise strictly.
                QVERIFY(packet->pts > lastVideo);
                lastVideo = packet->pts;
            } else {
                QCOMPARE(packet->size, 3);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        QCOMPARE(positions, videoPositions);
    }

    // The size field takes the narrowest width; the flag byte is 0.
    void usesNarrowestWidth_data()
    {
        // The stored size counts the flag byte as well, so it is payload + 1: 254 gives 255 and
        // fits one byte, 255 gives 256 and needs two. In the same way 65535 gives 65536 and needs
        // three, and 16777215 gives 16777216 and needs four.
        QTest::addColumn<int>("payload");
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("254") << 254 << 1;
        QTest::newRow("255") << 255 << 2;
        QTest::newRow("65534") << 65534 << 2;
        QTest::newRow("65535") << 65535 << 3;
        QTest::newRow("16777215") << 16777215 << 4;
    }

    void usesNarrowestWidth()
    {
        QFETCH(int, payload);
        QFETCH(int, width);
        const QString out = path(QStringLiteral("width.tavrel"));
        TavrelWriter writer(out);
        writer.setAudio(8, QByteArray("\x12\x10", 2), 1, 44100);
        QVERIFY(writer.addAudio(QByteArray(payload, 'p')));
        QVERIFY(writer.finish(1));
        const QByteArray bytes = readFile(out);
        // The sum is 24, the offset of the first table entry. A configuration of another length
        // would move it.
        const int table = 4 + 1 + 1 + 4 + 4 + 2 + 2 + 2 + 2 + 2; // header with a 2-byte configuration
        // Header, one entry byte, the size field, the flag byte and the payload, and nothing else.
        // For a payload of 255 that is 24 + 1 + 2 + 255 + 1 = 283 bytes.
        QCOMPARE(bytes.size(), table + 1 + width + payload + 1);
        // The upper four bits of the entry byte hold the width of the size field, so width 2 reads
        // 0x20. The lower bits are 0 for sound.
        QCOMPARE(int(uint8_t(bytes[table])), width << 4);
        // The size is stored with the highest byte first: 0x01 0x00 gives 256. The bytes go
        // through uint8_t because a signed char of 0xff would otherwise set all higher bits.
        quint32 size = 0;
        for (int i = 0; i < width; ++i)
            size = size << 8 | uint8_t(bytes[table + 1 + i]);
        QCOMPARE(size, quint32(payload + 1));
        QCOMPARE(int(bytes[table + 1 + width]), 0);
    }

    // setVideo is left out on purpose. The refusal has to stick: finish fails as well and no file
    // appears, although the audio alone would have been enough for one.
    void writerRefusesVideoWithoutDescription()
    {
        const QString out = path(QStringLiteral("undescribed.tavrel"));
        TavrelWriter writer(out);
        writer.setAudio(8, QByteArray("\x12\x10", 2), 1, 44100);
        QVERIFY(writer.addAudio(QByteArray(3, 'a')));
        QVERIFY(!writer.addVideo(QByteArray(3, 'v'), true, 0));
        QVERIFY(!writer.error().isEmpty());
        QVERIFY(!writer.finish(1));
        QVERIFY(!QFile::exists(out));
    }

    // The opposite case: video is described and added, but there is no sound to place it against.
    // The fault shows at finish, as audio could still have been added until then.
    void writerNeedsAudio()
    {
        const QString out = path(QStringLiteral("silent.tavrel"));
        TavrelWriter writer(out);
        writer.setVideo(0, QByteArray("avcC"), 16, 16);
        QVERIFY(writer.addVideo(QByteArray(3, 'v'), true, 0));
        QVERIFY(!writer.finish(1));
        QVERIFY2(writer.error().contains(QStringLiteral("no audio")), qPrintable(writer.error()));
        QVERIFY(!QFile::exists(out));
    }

    // Describing a video stream does not create one. Without a video packet the file must open
    // with the sound stream alone.
    void writesVideoWithoutPacketsAsAudioOnly()
    {
        const QString out = path(QStringLiteral("novideo.tavrel"));
        TavrelWriter writer(out);
        writer.setAudio(8, QByteArray("\x12\x10", 2), 1, 44100);
        writer.setVideo(0, QByteArray("avcC"), 16, 16);
        for (int k = 0; k < 4; ++k)
            QVERIFY(writer.addAudio(QByteArray(3, 'a')));
        QVERIFY(writer.finish(1));
        AVFormatContext *raw = nullptr;
        QCOMPARE(tavrelOpenFile(&raw, out.toUtf8().constData()), 0);
        InputPtr input(raw);
        QCOMPARE(int(raw->nb_streams), 1);
        // Seeking works as in any audio file.
        QCOMPARE(av_seek_frame(raw, 0, 500000, 0), 0);
        // Four packets in 1 s are 250 ms each, so 500 ms is the start of packet 2.
        QCOMPARE(tavrelNextPosition(raw), int64_t(2));
    }

    void reportsUnusableInput_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Empty content means that no file is written at all.
        QTest::newRow("missing") << QByteArray() << "cannot open";
        QTest::newRow("garbage") << QByteArray(4096, '\x5a') << "cannot open";
    }

    void reportsUnusableInput()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString in = path(QStringLiteral("bad.input"));
        // Both rows use the same name, so a file from an earlier row has to go before the
        // missing-file case means anything.
        QFile::remove(in);
        if (!content.isEmpty()) {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QString out = path(QStringLiteral("bad.tavrel"));
        const TavrelPackResult result = pack(in, out);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        // The message has to name the file, not just the problem.
        QVERIFY(result.error.contains(in));
        QVERIFY(!QFile::exists(out));
    }

    // The decoder's way: a caller-made input context, stream information, packets, a seek
    // on the video stream, flushes, and decoding again from the keyframe it lands on.
    void decodesAfterSeekingLikeThePlayer_data()
    {
        QTest::addColumn<int>("target"); // milliseconds
        // 1 is AVSEEK_FLAG_BACKWARD. 16 is not one of libavformat's own flags; the tavrel reader
        // takes it as a forward seek.
        QTest::addColumn<int>("flags");
        QTest::newRow("nearest, start") << 0 << 0;
        QTest::newRow("nearest, middle") << 2100 << 0;
        QTest::newRow("forward") << 1200 << 16;
        QTest::newRow("backward") << 2900 << 1;
        QTest::newRow("past the end") << 9000 << 0;
    }

    void decodesAfterSeekingLikeThePlayer()
    {
        QFETCH(int, target);
        QFETCH(int, flags);
        const QString source = path(QStringLiteral("seek.mkv"));
        const QString file = path(QStringLiteral("seek.tavrel"));
        MediaFixtures::Media media;
        media.seconds = 4;
        // The first row makes both files and the later rows use them again. They are made
        // together, so checking the packed one is enough.
        if (!QFile::exists(file)) {
            QString error = MediaFixtures::makeSource(source, media);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const TavrelPackResult result = pack(source, file);
            QVERIFY2(result.ok, qPrintable(result.error));
        }
        Decoded in;
        QVERIFY(decodeAll(source, &in));
        // The checksums of the source's keyframe pictures. With an interval of 25 these are
        // pictures 0, 25, 50 and so on, which holds because the stream is in display order and its
        // keyframes are evenly spaced.
        QVector<quint32> keyPictures;
        for (int i = 0; i < in.pictures.size(); i += media.keyInterval)
            keyPictures.append(in.pictures[i]);

        // The byte stream belongs to this test and not to the format context, so it is closed
        // separately at the end.
        AVIOContext *io = nullptr;
        QVERIFY(avio_open(&io, file.toUtf8().constData(), AVIO_FLAG_READ) >= 0);
        AVFormatContext *raw = avformat_alloc_context();
        QCOMPARE(tavrelOpenInput(&raw, io), 0);
        InputPtr input(raw);
        QVERIFY(avformat_find_stream_info(raw, nullptr) >= 0);
        QCOMPARE(raw->duration, qint64(4000000));
        AVStream *video = raw->streams[1];
        const AVCodec *codec = avcodec_find_decoder(video->codecpar->codec_id);
        AVCodecContext *decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, video->codecpar);
        decoder->thread_count = 1;
        QCOMPARE(avcodec_open2(decoder, codec, nullptr), 0);
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        // The seek then starts in the middle of the file with a decoder that already holds
        // pictures, as it would during playback.
        for (int i = 0; i < 30; ++i) { // play a little first
            QCOMPARE(av_read_frame(raw, packet), 0);
            if (packet->stream_index == 1)
                avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
        }
        // Milliseconds become microseconds and stop at the stream's end: 9000 gives 9000000, which
        // is cut to the video's duration.
        const int64_t at = std::min<int64_t>(int64_t(target) * 1000, video->duration);
        QCOMPARE(av_seek_frame(raw, 1, at, flags), 0);
        // Drops the reference pictures and any picture still waiting from before the seek. One of
        // those could otherwise come out first and be taken for the seek's result. The format
        // context's buffers are emptied next; the place reached by the seek must survive that.
        avcodec_flush_buffers(decoder);
        avformat_flush(raw);
        avio_flush(io);
        bool sawVideo = false;
        // 0 stands for no picture yet.
        quint32 picture = 0;
        int ret;
        while ((ret = av_read_frame(raw, packet)) == 0) {
            if (packet->stream_index == 1) {
                // Decoding can only start at a keyframe, so the first video packet after the seek
                // has to be one. Sound packets before it are passed over.
                if (!sawVideo) {
                    QVERIFY(packet->flags & AV_PKT_FLAG_KEY);
                    sawVideo = true;
                }
                avcodec_send_packet(decoder, packet);
                if (avcodec_receive_frame(decoder, frame) == 0) {
                    picture = pictureSum(frame);
                    av_packet_unref(packet);
                    break;
                }
            }
            av_packet_unref(packet);
        }
        // If the file ended while the decoder was still holding the picture, draining brings it
        // out here.
        avcodec_send_packet(decoder, nullptr);
        if (picture == 0 && sawVideo && avcodec_receive_frame(decoder, frame) == 0)
            picture = pictureSum(frame);
        // Everything is released before the final checks, since a failing check leaves the slot at
        // once. The format context goes before the byte stream it reads from.
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        input.reset();
        avio_closep(&io);
        QVERIFY(sawVideo);
        // The first picture after the flush is the keyframe itself, so its checksum must be among
        // those of the source. This works because the H.264 packets were copied and not encoded
        // again.
        QVERIFY2(keyPictures.contains(picture), "the seek did not land on a keyframe of the source");
    }

    void neverOverwritesTheInput_data()
    {
        QTest::addColumn<bool>("lowIsInput");
        QTest::addColumn<bool>("lowIsOutput");
        QTest::addColumn<QString>("message");
        QTest::newRow("output is the input") << false << false << "would overwrite the input";
        QTest::newRow("low variant is the input") << true << false << "would overwrite the input";
        QTest::newRow("low variant is the output") << false << true << "a file name of its own";
    }

    // Whichever option names a file already in use, the packer must fail with a message that says
    // so, and the source must keep every byte.
    void neverOverwritesTheInput()
    {
        QFETCH(bool, lowIsInput);
        QFETCH(bool, lowIsOutput);
        QFETCH(QString, message);
        const QString source = path(QStringLiteral("keep.mkv"));
        if (!QFile::exists(source)) {
            const QString error = MediaFixtures::makeSource(source);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        const QByteArray before = readFile(source);
        // Row by row: the output is the source itself; the low variant is the source; the low
        // variant and the output are both keep.tavrel.
        const QString out = lowIsInput || lowIsOutput ? path(QStringLiteral("keep.tavrel")) : source;
        const QString low = lowIsInput ? source : lowIsOutput ? out : QString();
        const TavrelPackResult result = pack(source, out, low);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        QCOMPARE(readFile(source), before);
    }

    // Builds the silent source by hand, copying the video packets of an MP4 file into a raw H.264
    // stream without encoding them.
    void rejectsVideoWithoutSound()
    {
        // A raw H.264 stream has no sound: the fixture's video, through FFmpeg's raw muxer.
        const QString source = path(QStringLiteral("mute.h264"));
        const QString error = MediaFixtures::makeSource(path(QStringLiteral("withsound.mp4")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        AVFormatContext *in = nullptr;
        QCOMPARE(avformat_open_input(&in, path(QStringLiteral("withsound.mp4")).toUtf8().constData(), nullptr, nullptr), 0);
        InputPtr input(in);
        QVERIFY(avformat_find_stream_info(in, nullptr) >= 0);
        AVFormatContext *out = nullptr;
        // The format is named outright, so the file name's ending plays no part.
        QVERIFY(avformat_alloc_output_context2(&out, nullptr, "h264", source.toUtf8().constData()) >= 0);
        const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVStream *st = avformat_new_stream(out, nullptr);
        avcodec_parameters_copy(st->codecpar, in->streams[video]->codecpar);
        QVERIFY(avio_open(&out->pb, source.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0);
        QVERIFY(avformat_write_header(out, nullptr) >= 0);
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(in, packet) >= 0) {
            if (packet->stream_index == video) {
                // The output has a single stream, number 0, while the packet still carries its
                // number from the input.
                packet->stream_index = 0;
                // Takes over the packet's data and leaves the packet blank, so the unref below
                // matters for the sound packets that are skipped.
                av_interleaved_write_frame(out, packet);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        // The trailer goes first, as it may still write packets held for interleaving. Then the
        // file is closed, which freeing the context would not do.
        av_write_trailer(out);
        avio_closep(&out->pb);
        avformat_free_context(out);

        const TavrelPackResult result = pack(source, path(QStringLiteral("mute.tavrel")));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("no audio stream")), qPrintable(result.error));
        QVERIFY(!QFile::exists(path(QStringLiteral("mute.tavrel"))));
    }
};

// A QCoreApplication is enough, so the test runs without a display. The moc file is included
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestTavrelPack)
#include "tst_tavrelpack.moc"
