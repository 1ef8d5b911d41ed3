// The opening's stream probe (Decoder::probeStreams) against the library's full
// probe of the same tavrel file: every stream parameter the decoders and graphs are made
// from comes out the same, for video lessons, audio-only lessons and the low variant.
#include "common/MediaFixtures.h"
#include "engine/Decoder.h"
#include "engine/TavrelFormat.h"
#include "tools/tavrel-pack/TavrelPacker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Input {
    AVFormatContext *context = nullptr;
    ~Input() { avformat_close_input(&context); }
};

QString rational(AVRational r)
{
    return QStringLiteral("%1/%2").arg(r.num).arg(r.den);
}

// One line per parameter, named, so that a difference shows which one moved.
QStringList parameters(const AVFormatContext *context)
{
    QStringList out{QStringLiteral("duration %1").arg(context->duration),
                    QStringLiteral("start %1").arg(context->start_time),
                    QStringLiteral("bit rate %1").arg(context->bit_rate),
                    QStringLiteral("streams %1").arg(context->nb_streams)};
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *s = context->streams[i];
        const AVCodecParameters *p = s->codecpar;
        char layout[128] = {};
        av_channel_layout_describe(&p->ch_layout, layout, sizeof layout);
        const QString n = QStringLiteral("#%1 ").arg(i);
        out << n + QStringLiteral("type %1 codec %2 tag %3").arg(p->codec_type).arg(p->codec_id).arg(p->codec_tag)
            << n + QStringLiteral("format %1").arg(p->format)
            << n + QStringLiteral("size %1x%2").arg(p->width).arg(p->height)
            << n + QStringLiteral("aspect %1 / stream %2").arg(rational(p->sample_aspect_ratio),
                                                               rational(s->sample_aspect_ratio))
            << n + QStringLiteral("fields %1 delay %2").arg(p->field_order).arg(p->video_delay)
            << n + QStringLiteral("layout %1 rate %2 frame %3 align %4").arg(QString::fromLatin1(layout))
                       .arg(p->sample_rate).arg(p->frame_size).arg(p->block_align)
            << n + QStringLiteral("padding %1 %2 preroll %3").arg(p->initial_padding).arg(p->trailing_padding)
                       .arg(p->seek_preroll)
            << n + QStringLiteral("extradata %1").arg(QString::fromLatin1(
                       QByteArray(reinterpret_cast<const char *>(p->extradata), p->extradata_size).toHex()))
            << n + QStringLiteral("time base %1 start %2 duration %3 frames %4").arg(rational(s->time_base))
                       .arg(s->start_time).arg(s->duration).arg(s->nb_frames)
            << n + QStringLiteral("rates %1 %2").arg(rational(s->r_frame_rate), rational(s->avg_frame_rate))
            << n + QStringLiteral("disposition %1").arg(s->disposition);
        // What only describes the picture (profile, level, bit depth, colour, chroma siting)
        // the video decoder sets again from its parameter sets at the first picture; the
        // opening's probe leaves it to the decoder.
        if (p->codec_type != AVMEDIA_TYPE_VIDEO)
            out << n + QStringLiteral("profile %1 level %2").arg(p->profile).arg(p->level)
                << n + QStringLiteral("bit rate %1 bits %2/%3").arg(p->bit_rate).arg(p->bits_per_coded_sample)
                           .arg(p->bits_per_raw_sample);
    }
    return out;
}

} // namespace

class TestStreamProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsFullProbe_data();
    void sameAsFullProbe();
    void leavesFirstPacket_data() { sameAsFullProbe_data(); }
    void leavesFirstPacket();

private:
    QTemporaryDir m_dir;
};

void TestStreamProbe::initTestCase()
{
    QVERIFY(m_dir.isValid());
    using MediaFixtures::Media;
    Media lesson;
    QString error = MediaFixtures::makeTavrel(m_dir.filePath("lesson.tavrel"), lesson, m_dir.filePath("lessonL.tavrel"));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    Media wide;
    wide.width = 320;
    wide.height = 180;
    wide.fps = 30;
    wide.keyInterval = 30;
    wide.bFrames = true;
    wide.sampleRate = 48000;
    wide.channels = 2;
    error = MediaFixtures::makeTavrel(m_dir.filePath("wide.tavrel"), wide);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // From MP4 the packer puts the first picture ahead of the first sound packet, so a
    // probe that stopped after one packet would learn nothing of the sound.
    error = MediaFixtures::makeSource(m_dir.filePath("first.mp4"), lesson);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    TavrelPackOptions pack;
    pack.input = m_dir.filePath("first.mp4");
    pack.output = m_dir.filePath("pictureFirst.tavrel");
    const TavrelPackResult packed = tavrelPack(pack);
    QVERIFY2(packed.ok, qPrintable(packed.error));
    Input first;
    QCOMPARE(tavrelOpenFile(&first.context, pack.output.toUtf8().constData()), 0);
    AVPacket *packet = av_packet_alloc();
    QCOMPARE(av_read_frame(first.context, packet), 0);
    const int firstStream = packet->stream_index;
    av_packet_free(&packet);
    QCOMPARE(firstStream, 1);

    Media voice;
    voice.video = false;
    voice.sampleRate = 22050;
    error = MediaFixtures::makeTavrel(m_dir.filePath("voice.tavrel"), voice);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestStreamProbe::sameAsFullProbe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("streams");
    QTest::newRow("video lesson") << "lesson" << 2u;
    QTest::newRow("low variant") << "lessonL" << 2u;
    QTest::newRow("a picture first") << "pictureFirst" << 2u;
    QTest::newRow("stereo 48 kHz, 30 pictures a second") << "wide" << 2u;
    QTest::newRow("audio only") << "voice" << 1u;
}

void TestStreamProbe::sameAsFullProbe()
{
    QFETCH(QString, name);
    QFETCH(unsigned, streams);
    const QByteArray path = m_dir.filePath(name + ".tavrel").toUtf8();

    Input bounded, full;
    QCOMPARE(tavrelOpenFile(&bounded.context, path.constData()), 0);
    QCOMPARE(tavrelOpenFile(&full.context, path.constData()), 0);
    QCOMPARE(bounded.context->nb_streams, streams);
    const QStringList header = parameters(bounded.context);

    QVERIFY(Decoder::probeStreams(bounded.context) >= 0);
    QVERIFY(avformat_find_stream_info(full.context, nullptr) >= 0);
    const QStringList ours = parameters(bounded.context), library = parameters(full.context);
    QStringList moved;
    for (int i = 0; i < qMax(ours.size(), library.size()); ++i)
        if (ours.value(i) != library.value(i))
            moved << QStringLiteral("%1 where the full probe gives %2").arg(ours.value(i), library.value(i));
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("; "))));
    // The probe has something to add beyond the header (the audio frame size at least),
    // so an opening that skipped it would show here.
    QVERIFY(header != library);
}

void TestStreamProbe::leavesFirstPacket()
{
    QFETCH(QString, name);
    const QByteArray path = m_dir.filePath(name + ".tavrel").toUtf8();

    Input plain, probed;
    QCOMPARE(tavrelOpenFile(&plain.context, path.constData()), 0);
    QCOMPARE(tavrelOpenFile(&probed.context, path.constData()), 0);
    QVERIFY(Decoder::probeStreams(probed.context) >= 0);
    // Whatever the probe read is handed out again: the first packets are the file's own.
    AVPacket *a = av_packet_alloc(), *b = av_packet_alloc();
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(av_read_frame(plain.context, a), 0);
        QCOMPARE(av_read_frame(probed.context, b), 0);
        QCOMPARE(b->stream_index, a->stream_index);
        QCOMPARE(b->pts, a->pts);
        QCOMPARE(b->pos, a->pos);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(b->data), b->size),
                 QByteArray(reinterpret_cast<const char *>(a->data), a->size));
        av_packet_unref(a);
        av_packet_unref(b);
    }
    av_packet_free(&a);
    av_packet_free(&b);
}

QTEST_GUILESS_MAIN(TestStreamProbe)
#include "tst_streamprobe.moc"
