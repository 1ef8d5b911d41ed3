// The tavrel reader on files written byte by byte: header, table, timing, index, packets,
// try again, seeking and broken files.
#include "engine/TavrelFormat.h"
#include "tools/tavrel-pack/TavrelWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs only for a non-null pointer, as unique_ptr skips its deleter on null. avformat_close_input
// leaves an I/O context supplied by the caller alone, so a test that makes its own must declare
// the IoPtr before the InputPtr: locals die in reverse order and the input has to go first.
struct InputClose { void operator()(AVFormatContext *c) const { avformat_close_input(&c); } };
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
// av_packet_free also drops the payload reference, so a test that returns early on a failed check
// needs no av_packet_unref.
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Built with explicit lengths, so a zero byte added later would not cut the string. exposesStreams
// compares the extradata of the streams with these bytes exactly.
const QByteArray audioConfig("\x12\x10", 2);
const QByteArray videoConfig("\x01\x42\xc0\x1e\xff\xe1", 6);

// A table written as letters: a = audio, K = keyframe (index flags 2), v = ordinary video
// (1), x = ordinary video delivered as key (3). Spaces are ignored. Each stored packet is
// its flag byte 0 and a payload naming its table position.
struct Layout {
    // The tests fill this struct by position, so the order of the fields matters: {"aKa", 2, 3, 5}
    // claims 2 seconds, 3 audio and 5 video packets over a table that holds only three entries.
    QByteArray table;
    uint32_t seconds = 0;
    int64_t audioCount = -1; // -1: the number of a's
    int64_t videoCount = -1; // -1: the number of video letters
    int videoFlag = -1;      // -1: 1 when there are video letters
};

// Position 7 gives two bytes (flag 0, then "7") and position 12 gives three. The reader takes the
// flag byte off, so the data of a delivered packet converts straight back to its table position.
QByteArray payloadFor(int position)
{
    return QByteArray(1, '\0') + QByteArray::number(position);
}

// Writes header, table and payloads in that order with no gaps, which lets tests find a packet by
// counting payload sizes back from the end of the file. If audioPositions is given, the table
// position of each 'a' is appended to it.
QByteArray build(const Layout &layout, QVector<int> *audioPositions = nullptr)
{
    // Positions count the letters left after this, so "Kaav aaKa" has positions 0 to 7.
    const QByteArray letters = QByteArray(layout.table).replace(' ', "");
    TavrelHeader h;
    int64_t audio = 0, video = 0;
    // Every letter other than 'a' counts as video here.
    for (char c : letters)
        (c == 'a' ? audio : video) += 1;
    // An override lets the header contradict the table: flag 0 over "aKav" makes an audio-only
    // file whose entries still carry video kinds.
    h.videoFlag = uint8_t(layout.videoFlag >= 0 ? layout.videoFlag : video > 0);
    h.durationSeconds = layout.seconds;
    // The claimed count goes into the header unchecked; the tests for broken files depend on it
    // disagreeing with the entries that follow.
    h.audioCount = uint32_t(layout.audioCount >= 0 ? layout.audioCount : audio);
    h.sampleFormat = 8;
    h.audioConfig = audioConfig;
    h.channels = 2;
    h.sampleRate = 44100;
    h.videoCount = uint32_t(layout.videoCount >= 0 ? layout.videoCount : video);
    h.pixelFormat = 0;
    h.videoConfig = videoConfig;
    h.width = 320;
    h.height = 240;
    QByteArray out = TavrelLayout::header(h);
    QByteArray data;
    for (int pos = 0; pos < letters.size(); ++pos) {
        const QByteArray payload = payloadFor(pos);
        const int flags = letters[pos] == 'K' ? 2 : letters[pos] == 'v' ? 1 : letters[pos] == 'x' ? 3 : 0;
        // The high nibble 1 selects a one-byte size field, enough for these short payloads. A 'K'
        // at position 1 becomes the two bytes 0x12 0x02, and the size includes the flag byte.
        out += TavrelLayout::entry(uint8_t(0x10 | flags), uint32_t(payload.size()));
        data += payload;
        if (letters[pos] == 'a' && audioPositions)
            audioPositions->append(pos);
    }
    return out + data;
}

// An input context over bytes in memory. The read can be cut once at a chosen offset:
// bytes before it arrive, then one read answers try again. The seek can be made to answer
// try again a number of times.
struct MemoryInput {
    QByteArray data;
    int64_t pos = 0;
    // An absolute offset into data; -1 never matches, because pos is never negative there.
    int64_t cutAt = -1;
    // Set once the cut has fired, so the same offset reads normally on the next try.
    bool cut = false;
    // Counts down with each refused seek; size queries do not use it up.
    int seekFailures = 0;

    // With pos 0, n 4 and cutAt 2, the first call returns two bytes, the second answers try again
    // and the third carries on from offset 2.
    static int read(void *opaque, uint8_t *buf, int n)
    {
        auto *m = static_cast<MemoryInput *>(opaque);
        if (m->pos >= m->data.size())
            return AVERROR_EOF;
        if (!m->cut && m->cutAt >= m->pos && m->cutAt < m->pos + n) {
            // The error is given only when no byte precedes the cut. Otherwise the read is
            // shortened below, so the bytes before the cut are delivered first.
            if (m->cutAt == m->pos) {
                m->cut = true;
                return AVERROR(EAGAIN);
            }
            n = int(m->cutAt - m->pos);
        }
        // Clamps to what is left. n stays above zero, since the end of the data and a cut at pos
        // have both returned already.
        n = int(std::min<int64_t>(n, m->data.size() - m->pos));
        memcpy(buf, m->data.constData() + m->pos, size_t(n));
        m->pos += n;
        return n;
    }
    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *m = static_cast<MemoryInput *>(opaque);
        // Answered before the failure counter, so asking for the size works even while seeks are
        // refused.
        if (whence == AVSEEK_SIZE)
            return m->data.size();
        if (m->seekFailures > 0) {
            --m->seekFailures;
            return AVERROR(EAGAIN);
        }
        // The offset is taken as absolute, which is what avio_seek passes to this callback.
        m->pos = offset;
        return offset;
    }
};

// avio_context_free releases the context but not its buffer, so the buffer goes first, while the
// context can still be read. It is taken from the context because the library may have replaced
// the one handed to avio_alloc_context.
struct IoFree {
    void operator()(AVIOContext *io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using IoPtr = std::unique_ptr<AVIOContext, IoFree>;

// Borrows input, which must outlive the returned context. Without a seek callback the library
// cannot learn the size of the input either, which boundsTableWithoutKnownSize relies on.
IoPtr makeIo(MemoryInput *input, int bufferSize, bool seekable = true)
{
    // Must come from av_malloc: the library may reallocate it, and IoFree releases it with
    // av_freep.
    auto *buffer = static_cast<uint8_t *>(av_malloc(size_t(bufferSize)));
    return IoPtr(avio_alloc_context(buffer, bufferSize, 0, input, MemoryInput::read, nullptr,
                                    seekable ? MemoryInput::seek : nullptr));
}

} // namespace

// Lets Layout travel through QTest::addColumn and QFETCH as a column type. The macro has to stand
// outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(Layout)

class TestTavrelFormat : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Gives each call a new file name, so inputs opened earlier in a test keep their own file. The
    // QFile closes on return, which puts the bytes on disk before the reader opens the path. A
    // failed write returns an empty path.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("t%1.tavrel").arg(++m_files));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    int m_files = 0;

    // Hands the raw pointer to input whatever the result, so that a failing open can also be
    // checked for leaving a null context.
    int open(const QByteArray &bytes, InputPtr *input)
    {
        const QString path = write(bytes);
        AVFormatContext *raw = nullptr;
        const int ret = tavrelOpenFile(&raw, path.toUtf8().constData());
        input->reset(raw);
        return ret;
    }

    // Reads packets until the next one to deliver sits at table position `from`.
    static bool advance(AVFormatContext *ctx, int64_t from)
    {
        PacketPtr packet(av_packet_alloc());
        // Reads nothing if the reader is already at `from`. The guard ends the loop should the
        // position never hit `from` exactly, and a read error or the end of the stream ends it
        // too.
        for (int guard = 0; tavrelNextPosition(ctx) != from; ++guard) {
            if (guard > 100000 || av_read_frame(ctx, packet.get()) < 0)
                return false;
            av_packet_unref(packet.get());
        }
        return true;
    }

    // Table position of the packet delivered next, -1 at the end of the stream.
    static int nextDelivered(AVFormatContext *ctx)
    {
        // Any read error counts as the end here, not just AVERROR_EOF.
        PacketPtr packet(av_packet_alloc());
        if (av_read_frame(ctx, packet.get()) < 0)
            return -1;
        return QByteArray(reinterpret_cast<const char *>(packet->data), packet->size).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Qt Test runs this slot before all others, so the library's log stays silent for the
        // whole run, including the files that fail on purpose.
        av_log_set_level(AV_LOG_QUIET);
    }

    // The first four bytes alone decide: "mp4s" scores the maximum with or without bytes after it,
    // while "mp4a" and the three-byte "mp4" score 0.
    void probesByMagic_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("score");
        QTest::newRow("magic") << QByteArray("mp4s\0\0", 6) << AVPROBE_SCORE_MAX;
        QTest::newRow("magic alone") << QByteArray("mp4s") << AVPROBE_SCORE_MAX;
        QTest::newRow("other") << QByteArray("mp4a\0\0", 6) << 0;
        // The literal is split because 'f' is a hex digit: joined, \x20 would swallow it.
        QTest::newRow("mp4 box") << QByteArray("\0\0\0\x20" "ftypisom", 12) << 0;
        QTest::newRow("short") << QByteArray("mp4") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    // Checks the same bytes twice, through the plain function and through the callback of the
    // input format, so the two cannot drift apart.
    void probesByMagic()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, score);
        QCOMPARE(tavrelProbe(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size()), score);
        // The library's probe contract asks for AVPROBE_PADDING_SIZE zero bytes after the data.
        // The probe still gets the unpadded size, so the padding must not affect the score.
        QByteArray padded = bytes + QByteArray(AVPROBE_PADDING_SIZE, '\0');
        AVProbeData probe{"x", reinterpret_cast<unsigned char *>(padded.data()), bytes.size(), nullptr};
        QCOMPARE(tavrelInputFormat()->read_probe(&probe), score);
    }

    void describesItself()
    {
        const AVInputFormat *f = tavrelInputFormat();
        QCOMPARE(QByteArray(f->name), QByteArray("tavrel"));
        QCOMPARE(QByteArray(f->long_name), QByteArray("TavrelPlayer"));
        QCOMPARE(QByteArray(f->extensions), QByteArray("tavrel"));
        // Compared as a whole, so adding a format flag fails this test as well as dropping one.
        QCOMPARE(f->flags, AVFMT_NO_BYTE_SEEK | AVFMT_SEEK_TO_PTS);
        QCOMPARE(QByteArray(f->priv_class->class_name), QByteArray("tavrel"));
        QVERIFY(f->priv_class->option == nullptr);
    }

    // The layout has audio at 0, 2, 4 and 5 and video at 1 and 3, which gives the counts of 4, 2
    // and 6 below. Times are in microseconds, so 2 seconds read as 2000000.
    void exposesStreams()
    {
        InputPtr input;
        QCOMPARE(open(build({"aKav aa", 2}), &input), 0);
        AVFormatContext *ctx = input.get();
        QVERIFY(tavrelIsTavrel(ctx));
        QCOMPARE(int(ctx->nb_streams), 2);
        QCOMPARE(ctx->start_time, int64_t(0));
        QCOMPARE(ctx->duration, int64_t(2000000));
        const AVStream *a = ctx->streams[0];
        QCOMPARE(a->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
        QCOMPARE(a->codecpar->codec_id, AV_CODEC_ID_AAC);
        QCOMPARE(a->codecpar->codec_tag, MKTAG('m', 'p', '4', 'a'));
        QCOMPARE(a->codecpar->format, 8);
        QCOMPARE(a->codecpar->ch_layout.nb_channels, 2);
        QCOMPARE(a->codecpar->sample_rate, 44100);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(a->codecpar->extradata), a->codecpar->extradata_size), audioConfig);
        QCOMPARE(a->time_base.num, 1);
        QCOMPARE(a->time_base.den, 1000000);
        QCOMPARE(a->start_time, int64_t(0));
        QCOMPARE(a->duration, int64_t(2000000));
        // av_cmp_q compares values, so 4/2 also matches a rate reduced to 2/1. The rate is packets
        // over seconds: 4 audio packets in 2 s here, 2 video packets in 2 s below.
        QCOMPARE(av_cmp_q(a->avg_frame_rate, AVRational{4, 2}), 0);
        QCOMPARE(av_cmp_q(a->r_frame_rate, AVRational{4, 2}), 0);
        const AVStream *v = ctx->streams[1];
        QCOMPARE(v->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
        QCOMPARE(v->codecpar->codec_id, AV_CODEC_ID_H264);
        QCOMPARE(v->codecpar->codec_tag, MKTAG('a', 'v', 'c', '1'));
        QCOMPARE(v->codecpar->width, 320);
        QCOMPARE(v->codecpar->height, 240);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(v->codecpar->extradata), v->codecpar->extradata_size), videoConfig);
        QCOMPARE(v->time_base.den, 1000000);
        QCOMPARE(v->duration, int64_t(2000000));
        QCOMPARE(av_cmp_q(v->avg_frame_rate, AVRational{2, 2}), 0);
        QCOMPARE(tavrelEntryCount(ctx), int64_t(6));
        QCOMPARE(tavrelPacketCount(ctx, 0), int64_t(4));
        QCOMPARE(tavrelPacketCount(ctx, 1), int64_t(2));
        // Opening reads the table but delivers nothing, so the first packet is still to come.
        QCOMPARE(tavrelNextPosition(ctx), int64_t(0));
    }

    // Without the video flag every entry is audio, whatever its kind byte says.
    void audioOnlyTakesEveryEntryAsAudio()
    {
        InputPtr input;
        // Four seconds, four audio packets, video flag 0: all four letters are entries of the
        // audio stream, one second apart.
        QCOMPARE(open(build({"aKav", 4, 4, -1, 0}), &input), 0);
        AVFormatContext *ctx = input.get();
        QCOMPARE(int(ctx->nb_streams), 1);
        QCOMPARE(tavrelPacketCount(ctx, 0), int64_t(4));
        PacketPtr packet(av_packet_alloc());
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(av_read_frame(ctx, packet.get()), 0);
            QCOMPARE(packet->stream_index, 0);
            QCOMPARE(packet->pts, int64_t(k) * 1000000);
            // The 'v' at position 3 has index flag 1, which would leave a video packet without the
            // key flag. Read as audio it is a key packet like the rest.
            QVERIFY(packet->flags & AV_PKT_FLAG_KEY);
            av_packet_unref(packet.get());
        }
        QCOMPARE(av_read_frame(ctx, packet.get()), AVERROR_EOF);
    }

    // The high nibble of the kind byte selects the width of the size field: 1, 2 and 3 mean that
    // many bytes, and 0 and 4 to 15 all mean four.
    void readsSizeWidths_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("fieldBytes");
        for (int code = 0; code < 16; ++code)
            QTest::addRow("code %d", code) << code << (code >= 1 && code <= 3 ? code : 4);
    }

    // The size of the entry checks the writer, the two packets check the reader. The second entry
    // and packet matter: a field read with the wrong width would shift everything after it.
    void readsSizeWidths()
    {
        QFETCH(int, code);
        QFETCH(int, fieldBytes);
        TavrelHeader h;
        h.durationSeconds = 1;
        h.audioCount = 2;
        h.audioConfig = audioConfig;
        QByteArray bytes = TavrelLayout::header(h);
        const uint32_t size = 5;
        const QByteArray entry = TavrelLayout::entry(uint8_t(code << 4), size);
        QCOMPARE(entry.size(), 1 + fieldBytes);
        bytes += entry + TavrelLayout::entry(0x10, 2);
        // Both stored sizes include the leading flag byte, so 5 delivers "abcd" and 2 delivers
        // "z".
        bytes += QByteArray("\0abcd", 5) + QByteArray("\0z", 2);
        InputPtr input;
        QCOMPARE(open(bytes, &input), 0);
        PacketPtr packet(av_packet_alloc());
        QCOMPARE(av_read_frame(input.get(), packet.get()), 0);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size), QByteArray("abcd"));
        av_packet_unref(packet.get());
        QCOMPARE(av_read_frame(input.get(), packet.get()), 0);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size), QByteArray("z"));
    }

    // The audio step D is the duration in microseconds divided by the audio count, rounded down:
    // 10000000 / 3 = 3333333. Audio packet k gets k times D, so the third is 6666666 and not
    // 6666667. A video packet gets D times the number of audio packets before it: in "aaKa" the K
    // shares 6666666 with the audio after it, and in "aaK" over 4 s it lands on the full duration.
    void derivesTimestamps_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QVector<int64_t>>("pts");
        QTest::newRow("three in ten seconds") << Layout{"aaa", 10} << QVector<int64_t>{0, 3333333, 6666666};
        QTest::newRow("video after two audio") << Layout{"aaKa", 10} << QVector<int64_t>{0, 3333333, 6666666, 6666666};
        QTest::newRow("video first") << Layout{"Kvaa", 4} << QVector<int64_t>{0, 0, 0, 2000000};
        QTest::newRow("video last") << Layout{"aaK", 4} << QVector<int64_t>{0, 2000000, 4000000};
    }

    void derivesTimestamps()
    {
        QFETCH(Layout, layout);
        QFETCH(QVector<int64_t>, pts);
        InputPtr input;
        QCOMPARE(open(build(layout), &input), 0);
        PacketPtr packet(av_packet_alloc());
        QVector<int64_t> got;
        while (av_read_frame(input.get(), packet.get()) == 0) {
            QCOMPARE(packet->dts, packet->pts);
            got.append(packet->pts);
            av_packet_unref(packet.get());
        }
        // The whole list is compared, so a packet too many or a read that stops early fails too.
        QCOMPARE(got, pts);
    }

    // Key flag: every index flag but 1, OR-ed with the stored flag byte.
    void setsPacketFlags_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("flagByte");
        QTest::addColumn<int>("stream");
        QTest::addColumn<int>("flags");
        QTest::newRow("audio") << 0x10 << 0 << 0 << AV_PKT_FLAG_KEY;
        QTest::newRow("keyframe") << 0x12 << 0 << 1 << AV_PKT_FLAG_KEY;
        QTest::newRow("ordinary") << 0x11 << 0 << 1 << 0;
        QTest::newRow("ordinary, key byte") << 0x11 << 1 << 1 << AV_PKT_FLAG_KEY;
        QTest::newRow("ordinary as key") << 0x13 << 0 << 1 << AV_PKT_FLAG_KEY;
        QTest::newRow("keyframe, discard byte") << 0x12 << AV_PKT_FLAG_DISCARD << 1 << (AV_PKT_FLAG_KEY | AV_PKT_FLAG_DISCARD);
        // Any low nibble other than 0 makes the entry video, and only the value 1 withholds the
        // key flag.
        QTest::newRow("video, low nibble 4") << 0x14 << 0 << 1 << AV_PKT_FLAG_KEY;
    }

    void setsPacketFlags()
    {
        QFETCH(int, kind);
        QFETCH(int, flagByte);
        QFETCH(int, stream);
        QFETCH(int, flags);
        TavrelHeader h;
        h.videoFlag = 1;
        h.durationSeconds = 1;
        h.audioCount = 1;
        h.audioConfig = audioConfig;
        // The stream number doubles as the video count: the audio row has one audio entry, the
        // others one video entry followed by one audio entry.
        h.videoCount = stream;
        h.videoConfig = videoConfig;
        QByteArray bytes = TavrelLayout::header(h);
        if (stream == 1)
            bytes += TavrelLayout::entry(uint8_t(kind), 1);
        bytes += TavrelLayout::entry(0x10, 1);
        // One flag byte for each of two packets. In the audio row the second lies beyond the last
        // packet of the table and is not read.
        bytes += QByteArray(1, char(flagByte)) + QByteArray(1, char(flagByte));
        InputPtr input;
        QCOMPARE(open(bytes, &input), 0);
        PacketPtr packet(av_packet_alloc());
        QCOMPARE(av_read_frame(input.get(), packet.get()), 0);
        QCOMPARE(packet->stream_index, stream);
        QCOMPARE(packet->size, 0); // a stored size of 1 is the flag byte alone
        if (stream == 0)
            QCOMPARE(packet->flags, flags | flagByte);
        else
            QCOMPARE(packet->flags, flags);
    }

    // The audio sits at positions 1, 2, 4, 5 and 7, so D is 5 s / 5 = 1 s.
    void buildsIndex()
    {
        QVector<int> audioPositions;
        const QByteArray bytes = build({"Kaav aaKa", 5}, &audioPositions);
        InputPtr input;
        QCOMPARE(open(bytes, &input), 0);
        AVStream *audio = input->streams[0];
        AVStream *video = input->streams[1];
        QCOMPARE(avformat_index_get_entries_count(audio), 5);
        QCOMPARE(avformat_index_get_entries_count(video), 3);
        const int64_t d = 1000000;
        // Offsets: packets back to back after the table, up to the end of the file.
        int64_t offset = bytes.size();
        // Works back from the end, so the test need not know the size of the header or table.
        // Eight payloads of two bytes put the first packet 16 bytes before the end.
        for (int pos = 7; pos >= 0; --pos)
            offset -= payloadFor(pos).size();
        QVector<int64_t> offsets;
        for (int pos = 0; pos < 8; ++pos) {
            offsets.append(offset);
            offset += payloadFor(pos).size();
        }
        for (int k = 0; k < 5; ++k) {
            const AVIndexEntry *e = avformat_index_get_entry(audio, k);
            QVERIFY(e);
            QCOMPARE(e->timestamp, k * d);
            // For audio, min_distance holds the table position of the packet.
            QCOMPARE(e->min_distance, audioPositions[k]);
            QCOMPARE(e->pos, offsets[audioPositions[k]]);
            // The indexed size is the stored one with the flag byte, one more than the size of the
            // delivered packet.
            QCOMPARE(e->size, payloadFor(audioPositions[k]).size());
            QCOMPARE(e->flags, 0);
        }
        const QVector<int> videoPositions{0, 3, 6};
        const QVector<int> videoFlags{2, 1, 2};
        // K0 has no audio before it, v3 has two packets and K6 has four, hence 0, 2 and 4 steps.
        const QVector<int64_t> videoTimes{0, 2 * d, 4 * d};
        for (int j = 0; j < 3; ++j) {
            const AVIndexEntry *e = avformat_index_get_entry(video, j);
            QVERIFY(e);
            QCOMPARE(e->timestamp, videoTimes[j]);
            QCOMPARE(e->pos, offsets[videoPositions[j]]);
            QCOMPARE(e->flags & 3, videoFlags[j]); // a two-bit field: 2 reads back as -2
        }
        // Packets carry their file offset.
        PacketPtr packet(av_packet_alloc());
        for (int pos = 0; pos < 8; ++pos) {
            QCOMPARE(av_read_frame(input.get(), packet.get()), 0);
            // This is where the stored packet begins, at its flag byte, not where the delivered
            // data begins.
            QCOMPARE(packet->pos, offsets[pos]);
            av_packet_unref(packet.get());
        }
    }

    // A target is first rounded down to an audio packet, then a keyframe near that packet's
    // position is chosen. The second and third rows show the rounding: 3.0 s and 3.9 s both mean
    // a4 and lead to K5.
    void seeks_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<int64_t>("from");
        QTest::addColumn<int64_t>("target"); // seconds × 10 (D is one second in every layout)
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("next");       // table position, -1 = end of stream
        // D = 1 s; W = 5. Positions: K0 a1 a2 a3 a4 K5 a6 a7 a8 a9 K10 a11 a12 a13 a14.
        const Layout grid{"KaaaaKaaaaKaaaa", 12};
        QTest::newRow("nearest, keyframe before is closer") << grid << int64_t(0) << int64_t(10) << 0 << 0;
        QTest::newRow("nearest, keyframe after is closer") << grid << int64_t(0) << int64_t(30) << 0 << 5;
        QTest::newRow("nearest, inside a second") << grid << int64_t(0) << int64_t(39) << 0 << 5;
        // Distance is counted in table positions, not time. 1.0 s is position 2, two entries from
        // both K0 and K4, so the tie goes to the later one; by time K0 would be closer.
        QTest::newRow("nearest, halfway takes the later") << Layout{"KaaaKa", 4} << int64_t(0) << int64_t(10) << 0 << 4;
        // 6.0 s is a8, between K5 and K10. K5 lies only five entries past the start at 0, no more
        // than W, so the seek goes on to K10.
        QTest::newRow("forward, keyframe before within a window") << grid << int64_t(0) << int64_t(60) << 16 << 10;
        QTest::newRow("forward, keyframe before beyond a window") << grid << int64_t(0) << int64_t(90) << 16 << 10;
        QTest::newRow("forward from later on") << grid << int64_t(3) << int64_t(50) << 16 << 10;
        QTest::newRow("forward, far keyframe before") << Layout{"Kaaaaaaa Kaaa", 10} << int64_t(0) << int64_t(80) << 16 << 8;
        // 0 s is a1, between K0 and K5. From 14, K5 is nine entries back, more than W, so it is
        // taken. In the next row the later keyframe K10 is only four back, so the seek goes to K5
        // instead.
        QTest::newRow("backward, keyframe after far behind") << grid << int64_t(14) << int64_t(0) << 1 << 5;
        QTest::newRow("backward, keyframe after within a window") << grid << int64_t(14) << int64_t(50) << 1 << 5;
        QTest::newRow("backward near the start compares with 0") << grid << int64_t(2) << int64_t(0) << 1 << 0;
        QTest::newRow("no keyframe before") << Layout{"aaKaaKaa", 6} << int64_t(0) << int64_t(0) << 0 << 2;
        // 11.0 s is a14, the last entry. K10 lies four entries back but the end of the table is
        // one ahead, so the stream ends.
        QTest::newRow("no keyframe after") << grid << int64_t(0) << int64_t(110) << 0 << -1;
        QTest::newRow("beyond the audio") << grid << int64_t(0) << int64_t(500) << 0 << -1;
        QTest::newRow("before the start") << grid << int64_t(5) << int64_t(-20) << 0 << 0;
        // The x at position 3 is right before the target at position 4, yet the seek goes on to
        // K6, although x is delivered with the key flag.
        QTest::newRow("ordinary-as-key is no target") << Layout{"KaaxaaKaa", 6} << int64_t(0) << int64_t(20) << 0 << 6;
        QTest::newRow("other flags are nearest") << grid << int64_t(0) << int64_t(30) << 4 << 5;
        // Last 100 entries: K0, 60 audio, K61, 60 audio (count 122): the chosen K61 lies
        // among them, so the keyframe at or before the target wins.
        const Layout tail{"K" + QByteArray(60, 'a') + "K" + QByteArray(60, 'a'), 120};
        // The last 100 entries of 122 start at position 22. 59.0 s is position 60, whose nearest
        // keyframe K61 falls in that range, so K0 is used. In the next row 70.0 s is position 72,
        // and K61 itself is the keyframe before it.
        QTest::newRow("last 100, back to the keyframe before") << tail << int64_t(0) << int64_t(590) << 0 << 0;
        QTest::newRow("last 100, target past the keyframe") << tail << int64_t(0) << int64_t(700) << 0 << 61;
        const Layout late{QByteArray(30, 'a') + "K" + QByteArray(80, 'a'), 110};
        // 29.0 s is a29, and K30 falls within the last 100 of 111 entries. With no keyframe at or
        // before the target the seek ends the stream.
        QTest::newRow("last 100, nothing before: end") << late << int64_t(0) << int64_t(290) << 0 << -1;
        // The last 100 of 111 entries start at position 11, so K10 is just outside them and can be
        // used.
        QTest::newRow("nothing before, outside the last 100")
            << Layout{QByteArray(10, 'a') + "K" + QByteArray(100, 'a'), 110} << int64_t(0) << int64_t(0) << 0 << 10;
        QTest::newRow("audio only: the packet itself") << Layout{"aaaaaa", 6} << int64_t(0) << int64_t(25) << 0 << 2;
        QTest::newRow("audio only, backward") << Layout{"aaaaaa", 6} << int64_t(5) << int64_t(30) << 1 << 3;
        // Six packets of one second cover 0 to 5, so 6.0 s is the first target past them.
        QTest::newRow("audio only, beyond the end") << Layout{"aaaaaa", 6} << int64_t(0) << int64_t(60) << 0 << -1;
    }

    void seeks()
    {
        QFETCH(Layout, layout);
        QFETCH(int64_t, from);
        QFETCH(int64_t, target);
        QFETCH(int, flags);
        QFETCH(int, next);
        const QByteArray bytes = build(layout);
        // Through the library's seek call on each stream, and directly through the reader.
        for (int stream : {0, -1}) {
            InputPtr input;
            QCOMPARE(open(bytes, &input), 0);
            // The starting position matters because the forward and backward rows measure their
            // distance from it.
            QVERIFY(advance(input.get(), from));
            // Tenths of a second become microseconds: 39 gives 3900000. Stream -1 means the
            // library's own time base, which is also microseconds, so one number serves both
            // calls.
            QCOMPARE(av_seek_frame(input.get(), stream, target * 100000, flags), 0);
            QCOMPARE(nextDelivered(input.get()), next);
        }
        // A fresh input, so the direct call is not affected by the seeks before it.
        InputPtr input;
        QCOMPARE(open(bytes, &input), 0);
        QVERIFY(advance(input.get(), from));
        // Skips av_seek_frame and calls the callback of the format, so the reader's choice is seen
        // without the library's handling around it.
        QCOMPARE(tavrelInputFormat()->read_seek(input.get(), 0, target * 100000, flags), 0);
        QCOMPARE(nextDelivered(input.get()), next);
    }

    void rejectsBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        const QByteArray good = build({"aKa", 2});
        QTest::newRow("duration 0") << build({"aa", 0}) << AVERROR_INVALIDDATA;
        QTest::newRow("no audio packets") << build({"", 2, 0, 0, 0}) << AVERROR_INVALIDDATA;
        // NA beyond a million per second makes D zero.
        QTest::newRow("D of zero") << build({"a", 1, 1000001}) << AVERROR_INVALIDDATA;
        QTest::newRow("header cut") << good.left(12) << AVERROR_INVALIDDATA;
        QTest::newRow("audio configuration cut") << good.left(19) << AVERROR_INVALIDDATA;
        QTest::newRow("video description cut") << good.left(30) << AVERROR_INVALIDDATA;
        // The counts ask for eight entries, at least 16 bytes, while only 12 bytes follow the
        // header.
        QTest::newRow("table cut") << build({"aKa", 2, 3, 5}) << AVERROR_EXIT;
        // Searches for the first entry and the kind byte of the second, then keeps one byte of the
        // match: the first kind byte without its size.
        QTest::newRow("table ends in a size") << good.left(good.indexOf(QByteArray("\x10\x02\x12", 3)) + 1) << AVERROR_EXIT;
        // The duration is raised along with the count so that D stays 1000000; otherwise the file
        // would already fail for a D of zero.
        QTest::newRow("huge table") << build({"aa", 0xFFFFFFFFu, 0xFFFFFFFFu}) << AVERROR_INVALIDDATA;
        QTest::newRow("more table than file") << build({"aa", 2, 200000}) << AVERROR_EXIT;
        // The total of three entries agrees with the header, only the split between the kinds does
        // not. The next row does the same with video.
        QTest::newRow("surplus audio") << build({"aaK", 2, 1, 2}) << AVERROR_INVALIDDATA;
        QTest::newRow("surplus video") << build({"aKK", 2, 2, 1}) << AVERROR_INVALIDDATA;
        QByteArray zero = build({"a", 1});
        // The table ends where the payloads begin, so with a single entry its one-byte size is the
        // byte right before the payload.
        zero[zero.size() - payloadFor(0).size() - 1] = 0; // the stored size
        QTest::newRow("stored size 0") << zero << AVERROR_INVALIDDATA;
        TavrelHeader h;
        h.durationSeconds = 1;
        h.audioCount = 3;
        // Wide entries: the table's least size fits the file, its real size does not.
        QTest::newRow("wide table cut") << TavrelLayout::header(h) + TavrelLayout::entry(0x40, 2)
                                               + TavrelLayout::entry(0x40, 2) + QByteArray("\x40\0", 2)
                                        << AVERROR_EXIT;
        h.audioCount = 2;
        // Each size fits in 32 bits, but the two add up to exactly 0x100000000, so a 32-bit sum
        // would wrap to 0. Missing packet bytes alone do not fail an open, as
        // failsOnPacketCutByEndOfFile shows.
        QTest::newRow("past 4 GiB") << TavrelLayout::header(h) + TavrelLayout::entry(0x40, 0xF0000000u)
                                           + TavrelLayout::entry(0x40, 0x10000000u) + QByteArray(16, '\0')
                                    << AVERROR_INVALIDDATA;
    }

    void rejectsBrokenFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        InputPtr input;
        QCOMPARE(open(bytes, &input), error);
        // A failed open must leave no context behind for the caller to close.
        QVERIFY(!input);
    }

    // Without a known size the table is read entry by entry and fails at the end of input.
    void boundsTableWithoutKnownSize()
    {
        MemoryInput memory;
        // A thousand seconds over 100000000 packets gives a D of 10, so the file passes the check
        // for zero and gets as far as reading the table.
        memory.data = build({"aa", 1000, 100000000});
        IoPtr io = makeIo(&memory, 4096, false);
        AVFormatContext *raw = nullptr;
        QCOMPARE(tavrelOpenInput(&raw, io.get()), AVERROR_EXIT);
        QVERIFY(!raw);
    }

    void failsOnPacketCutByEndOfFile_data()
    {
        QTest::addColumn<int>("cut"); // bytes missing at the end
        QTest::newRow("inside the last packet") << 1;
        // Removes the whole two-byte payload, so the input ends exactly between two packets.
        QTest::newRow("before the last packet") << int(payloadFor(2).size());
    }

    void failsOnPacketCutByEndOfFile()
    {
        QFETCH(int, cut);
        const QByteArray bytes = build({"aaa", 3});
        InputPtr input;
        // Opening succeeds because header and table are complete; the missing bytes only show when
        // the third packet is read.
        QCOMPARE(open(bytes.left(bytes.size() - cut), &input), 0);
        PacketPtr packet(av_packet_alloc());
        QCOMPARE(av_read_frame(input.get(), packet.get()), 0);
        av_packet_unref(packet.get());
        QCOMPARE(av_read_frame(input.get(), packet.get()), 0);
        av_packet_unref(packet.get());
        // The table promises this packet, so running out of bytes is invalid data and not a normal
        // end, even if the cut falls on a packet boundary. The position stays on the packet that
        // failed.
        QCOMPARE(av_read_frame(input.get(), packet.get()), AVERROR_INVALIDDATA);
        QCOMPARE(tavrelNextPosition(input.get()), int64_t(2));
    }

    // A read or seek that answers try again leaves the reader on the same packet.
    void triesAgain_data()
    {
        QTest::addColumn<int>("cutPacket");  // table position whose bytes are cut
        QTest::addColumn<int>("cutInside");  // bytes of it that arrive before the cut
        QTest::addColumn<int>("seekFailures");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<bool>("flush"); // drop the input context's buffer after try again
        QTest::newRow("at a packet start") << 3 << 0 << 0 << 4 << false;
        QTest::newRow("inside a packet") << 3 << 1 << 0 << 4 << false;
        QTest::newRow("inside, large buffer") << 5 << 2 << 0 << 4096 << false;
        QTest::newRow("first packet") << 0 << 1 << 0 << 4 << false;
        QTest::newRow("at a packet start, flushed") << 3 << 0 << 0 << 4 << true;
        QTest::newRow("inside, flushed") << 6 << 1 << 0 << 4096 << true;
        QTest::newRow("seek fails too") << 3 << 1 << 2 << 4 << true;
    }

    // Reads on after every try again and expects each packet exactly once and in order, so a
    // partly read packet must be started over.
    void triesAgain()
    {
        QFETCH(int, cutPacket);
        QFETCH(int, cutInside);
        QFETCH(int, seekFailures);
        QFETCH(int, bufferSize);
        QFETCH(bool, flush);
        const Layout layout{"aKavaaKa", 6};
        MemoryInput memory;
        memory.data = build(layout);
        int64_t offset = memory.data.size();
        // Steps back over the payloads from the last one to cutPacket. For packet 3 that is five
        // payloads of two bytes, so the cut lies 10 bytes before the end plus cutInside.
        for (int pos = 7; pos >= cutPacket; --pos)
            offset -= payloadFor(pos).size();
        memory.cutAt = offset + cutInside;
        IoPtr io = makeIo(&memory, bufferSize);
        AVFormatContext *raw = nullptr;
        QCOMPARE(tavrelOpenInput(&raw, io.get()), 0);
        // Declared after io and memory, so the input is closed while both still exist.
        InputPtr input(raw);
        QVERIFY(tavrelIsTavrel(raw));
        PacketPtr packet(av_packet_alloc());
        QVector<int> delivered;
        int tries = 0;
        // Eight packets, the end and at most three failed tries need far fewer than 50 rounds; the
        // limit stops a reader that keeps answering try again.
        for (int guard = 0; guard < 50; ++guard) {
            const int64_t before = tavrelNextPosition(raw);
            const int ret = av_read_frame(raw, packet.get());
            if (ret == AVERROR_EOF)
                break;
            if (ret == AVERROR(EAGAIN)) {
                ++tries;
                QCOMPARE(tavrelNextPosition(raw), before);
                // Armed only after the first failed read, so the seek failures cannot hit the
                // opening of the file.
                if (tries == 1)
                    memory.seekFailures = seekFailures;
                // With the buffer gone, the bytes of the packet that had already arrived must be
                // fetched again, which takes a seek back to its start. That is the seek the
                // failures are meant for.
                if (flush)
                    avio_flush(io.get());
                continue;
            }
            QCOMPARE(ret, 0);
            delivered.append(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size).toInt());
            av_packet_unref(packet.get());
        }
        QCOMPARE(delivered, (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        // One try for the cut and one for each refused seek: 3 for the last row.
        QCOMPARE(tries, 1 + seekFailures);
    }

    void opensOtherFilesThroughTheLibrary()
    {
        // A tiny WAV file: the library's own probe must take it.
        QByteArray wav("RIFF");
        const int samples = 800;
        auto le32 = [](int v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
        auto le16 = [](short v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
        // 800 mono samples of 16 bits make 1600 data bytes, so the RIFF size is 36 + 1600 = 1636
        // and the byte rate is 8000 * 2 = 16000.
        wav += le32(36 + samples * 2) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000)
               + le16(2) + le16(16) + "data" + le32(samples * 2) + QByteArray(samples * 2, '\0');
        MemoryInput memory;
        memory.data = wav;
        IoPtr io = makeIo(&memory, 4096);
        AVFormatContext *raw = nullptr;
        QCOMPARE(tavrelOpenInput(&raw, io.get()), 0);
        InputPtr input(raw);
        QVERIFY(!tavrelIsTavrel(raw));
        QCOMPARE(QByteArray(raw->iformat->name), QByteArray("wav"));
        // A context of another format has no table, so its position reads as -1.
        QCOMPARE(tavrelNextPosition(raw), int64_t(-1));

        InputPtr fromFile;
        // open() names its file with the tavrel extension, yet it comes out as WAV: the content
        // decides, not the name.
        QCOMPARE(open(wav, &fromFile), 0);
        QCOMPARE(QByteArray(fromFile->iformat->name), QByteArray("wav"));
    }

    void reportsUnreadableInput()
    {
        MemoryInput memory;
        memory.data = QByteArray("junk that no demuxer knows");
        // With the cut at offset 0, the first read fails before a single byte has arrived.
        memory.cutAt = 0;
        memory.cut = false;
        IoPtr io = makeIo(&memory, 4096);
        // The very first read answers try again: nothing is claimed, nothing leaks.
        AVFormatContext *raw = avformat_alloc_context();
        // The caller passes in a context it allocated itself. On failure the opener has to free it
        // and set the pointer to null, as avformat_open_input does.
        QCOMPARE(tavrelOpenInput(&raw, io.get()), AVERROR(EAGAIN));
        QVERIFY(!raw);

        AVFormatContext *missing = nullptr;
        QCOMPARE(tavrelOpenFile(&missing, m_dir.filePath(QStringLiteral("missing.tavrel")).toUtf8().constData()),
                 AVERROR(ENOENT));
    }

    void readsAfterFindStreamInfoBuffering()
    {
        // The library reads ahead while it studies the streams; the packets still come out
        // in table order afterwards, the buffered ones first.
        InputPtr input;
        QCOMPARE(open(build({"aaKaavaaa", 9}), &input), 0);
        // Success may be any value from 0 up, so it is not compared with 0.
        QVERIFY(avformat_find_stream_info(input.get(), nullptr) >= 0);
        PacketPtr packet(av_packet_alloc());
        QVector<int> order;
        while (av_read_frame(input.get(), packet.get()) == 0) {
            order.append(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size).toInt());
            av_packet_unref(packet.get());
        }
        // Nine packets in table order: nothing read ahead is lost, repeated or moved.
        QCOMPARE(order, (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestTavrelFormat)
#include "tst_tavrelformat.moc"
