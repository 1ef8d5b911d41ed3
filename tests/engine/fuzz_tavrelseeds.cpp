// Writes the seed corpus of the tavrel fuzzer: small files of every shape the reader knows
// (audio only, video, each size width, a packed lesson) into the folder given.
#include "common/MediaFixtures.h"
#include "tools/tavrel-pack/TavrelWriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // WriteOnly alone empties an existing file, so a rerun replaces old seeds; a short or failed
    // write gives false.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Each letter of `table` makes one packet, in order: 'a' is audio, every other letter counts as
// video.
QByteArray file(bool video, const QByteArray &table, int width, uint32_t seconds)
{
    TavrelHeader h;
    h.videoFlag = video;
    h.durationSeconds = seconds;
    h.sampleFormat = 8;
    h.audioConfig = QByteArray("\x12\x10", 2);
    h.channels = 2;
    h.sampleRate = 44100;
    h.videoConfig = QByteArray("\x01\x42\xc0\x1e\xff\xe1", 6);
    h.width = 64;
    h.height = 48;
    // The counts must be complete before the header is built from them.
    for (char c : table)
        (c == 'a' ? h.audioCount : h.videoCount) += 1;
    QByteArray out = TavrelLayout::header(h);
    QByteArray data;
    int pos = 0;
    for (char c : table) {
        const int flags = c == 'K' ? 2 : c == 'v' ? 1 : c == 'x' ? 3 : 0;
        // Sizes cycle from 2 to 6 bytes: at pos 7 it is a byte 1 and three 'h', 4 in all.
        const QByteArray payload = QByteArray(1, char(pos % 3)) + QByteArray(1 + pos % 5, char('a' + pos % 26));
        // Width takes the high four bits, flags the low: 'K' at width 1 gives 0x12.
        out += TavrelLayout::entry(uint8_t(width << 4 | flags), uint32_t(payload.size()));
        data += payload;
        ++pos;
    }
    // Payloads follow the whole table, in entry order.
    return out + data;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: fuzz_tavrelseeds DIR\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = true;
    // &= does not short-circuit, so one failed save still lets the later seeds be written.
    ok &= save(dir + "/audio.tavrel", file(false, "aaaaaaaa", 1, 2));
    ok &= save(dir + "/video.tavrel", file(true, "KaavaavaKaavxaa", 1, 4));
    ok &= save(dir + "/wide2.tavrel", file(true, "KavaKava", 2, 2));
    ok &= save(dir + "/wide3.tavrel", file(true, "Kava", 3, 1));
    ok &= save(dir + "/wide0.tavrel", file(true, "Kava", 0, 1));
    // 142 entries, with the second 'K' at index 71.
    ok &= save(dir + "/long.tavrel", file(true, "K" + QByteArray(70, 'a') + "K" + QByteArray(70, 'a'), 1, 140));
    MediaFixtures::Media media;
    media.seconds = 1;
    media.width = 64;
    media.height = 48;
    media.keyInterval = 5;
    const QString error = MediaFixtures::makeTavrel(dir + "/lesson.tavrel", media);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "fuzz_tavrelseeds: %s\n", qPrintable(error));
        ok = false;
    }
    return ok ? 0 : 1;
}
