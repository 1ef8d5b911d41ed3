// A Decoder with a capturing sound device and every signal recorded, for the decoder's
// tests. Signals are recorded on the thread that emits them, in the order they happen.
#pragma once

#include "engine/Decoder.h"
#include "engine/Player.h"
#include "engine/audio/CaptureSoundDevice.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <mutex>
#include <QTest>

struct Picture {
    qint64 pts = 0;
    int width = 0, height = 0, format = -1;
    bool playing = false;   // the player's flag when it came
    qint64 audioBytes = 0;  // audio on the device by then
    int sequence = 0;       // place among all recorded events
};

struct Event {
    enum Kind { Started, Loading, Playing, Downloading, Error, Paint, Silent };
    Kind kind;
    int a = 0, b = 0;       // Started: width, height; Playing: second, seeked; Error: code, detail;
                            // Silent: on, error
    double progress = 0;    // Loading
    int queued = -1;        // Playing: the player's queue when the report was made
    qint64 audioBytes = 0;  // audio on the device when it happened
};

class DecoderRig
{
public:
    CaptureSoundDevice *sound = new CaptureSoundDevice;
    Decoder decoder{std::unique_ptr<SoundDevice>(sound)};
    MediaItem item;

    DecoderRig()
    {
        QObject::connect(&decoder, &Decoder::Started, [this](MediaItem *, int w, int h) {
            add({Event::Started, w, h});
        });
        QObject::connect(&decoder, &Decoder::Loading, [this](double p, const QString &) {
            Event e{Event::Loading};
            e.progress = p;
            add(e);
        });
        QObject::connect(&decoder, &Decoder::Playing, [this](int s, bool seeked) {
            Event e{Event::Playing, s, seeked};
            e.queued = decoder.player().count();
            add(e);
        });
        QObject::connect(&decoder, &Decoder::Downloading, [this](int t) { add({Event::Downloading, t}); });
        QObject::connect(&decoder, &Decoder::Error, [this](int c, int d, const QString &) { add({Event::Error, c, d}); });
        QObject::connect(&decoder, &Decoder::Silent, [this](bool on, int e) { add({Event::Silent, int(on), e}); });
        QObject::connect(&decoder, &Decoder::Paint, [this](AVFrame *f) {
            Picture p;
            p.pts = f->pts;
            p.width = f->width;
            p.height = f->height;
            p.format = f->format;
            p.playing = decoder.player().isPlaying();
            p.audioBytes = sound->bytesWritten();
            av_frame_free(&f);
            std::lock_guard<std::mutex> lock(mutex);
            p.sequence = log.size();
            pictures.append(p);
            log.append({Event::Paint, int(pictures.size() - 1)});
        });
    }

    // The recording below goes before the decoder does: stop every thread that records
    // while it still exists.
    ~DecoderRig()
    {
        decoder.stop(true);
        decoder.player().waitForRun();
    }

    // Points the item at a file named <24 hex digits>.tavrel; `size` 0 = the file's size.
    void setFile(const QString &path, qint64 size = 0, int hostMask = 0)
    {
        const QFileInfo info(path);
        item.id = QByteArray::fromHex(info.completeBaseName().toLatin1());
        item.size = int(size > 0 ? size : info.size());
        item.hostMask = hostMask;
        decoder.setCourse(info.absolutePath(), QStringLiteral("/00/00/"));
    }

    void play(Decoder::Options options = quiet(), int resume = 0)
    {
        decoder.play(&item, resume, options);
    }
    static Decoder::Options quiet()
    {
        return Decoder::Options();
    }

    // Stops and waits until the opening has ended.
    bool stopAndWait(int ms = 10000)
    {
        decoder.stop(false);
        QElapsedTimer t;
        t.start();
        while (decoder.pending() > 0 || decoder.isOpened()) {
            if (t.elapsed() > ms)
                return false;
            QTest::qWait(10);
        }
        return true;
    }

    void add(Event e)
    {
        e.audioBytes = sound->bytesWritten();
        std::lock_guard<std::mutex> lock(mutex);
        log.append(e);
    }
    // Deep copies: a shared Qt container would be detached by the recording thread.
    QVector<Event> events() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        QVector<Event> copy = log;
        copy.detach();
        return copy;
    }
    QVector<Picture> shown() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        QVector<Picture> copy = pictures;
        copy.detach();
        return copy;
    }
    int count(Event::Kind kind) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count_if(log.begin(), log.end(), [kind](const Event &e) { return e.kind == kind; }));
    }
    // The reports of Playing with a second >= 0.
    QVector<Event> positions() const
    {
        QVector<Event> list;
        for (const Event &e : events())
            if (e.kind == Event::Playing && e.a >= 0)
                list.append(e);
        return list;
    }
    bool has(Event::Kind kind, int a) const
    {
        for (const Event &e : events())
            if (e.kind == kind && e.a == a)
                return true;
        return false;
    }
    void forget()
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.clear();
        pictures.clear();
    }

private:
    mutable std::mutex mutex;
    QVector<Event> log;
    QVector<Picture> pictures;
};
