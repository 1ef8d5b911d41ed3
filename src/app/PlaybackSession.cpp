#include "app/PlaybackSession.h"

#include "courses/CourseDoc.h"
#include "courses/WMedia.h"
#include "downloads/SDownloads.h"
#include "engine/Decoder.h"
#include "engine/OpenGLProbe.h"
#include "engine/audio/SoundDevice.h"
#include "platform/Mpris.h"
#include "platform/PowerInhibit.h"
#include "player/LFeedback.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/BuildSettings.h"
#include "store/ItemMetas.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/Bidi.h"
#include "widgets/WDialog.h"
#include "widgets/WSlider.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// What an opening takes from the settings record, read when the item is played.
Decoder::Options decoderOptions(const Settings &s)
{
    Decoder::Options o;
    o.vlow = s.vlow;
    // As the media area chooses its surface: no OpenGL surface without a graphics processor.
    o.vgpu = s.vgpu && OpenGLProbe::hardware();
    o.vquality = s.vquality;
    o.aamp = s.aamp;
    o.pcache = s.pcache;
    o.audio.device = s.adevice;
    o.audio.mono = s.amono;
    o.audio.rate = s.arate;
    o.audio.sample = s.asample;
    return o;
}

// A picture of the course's picture folder that exists, else "".
QString picturePath(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !Doc::isPlainFileName(name))
        return QString();
    const QFileInfo file(Doc::pictureFolder(folder) + QLatin1Char('/') + name);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

} // namespace

PlaybackSession::PlaybackSession(QWidget *window, WMain *media, SDownloads *downloads,
                                 std::unique_ptr<SoundDevice> sound, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_media(media)
    , m_downloads(downloads)
{
    // The decoder and its reports.
    m_decoder = std::make_unique<Decoder>(std::move(sound));
    qRegisterMetaType<MediaItem *>("MediaItem*");
    qRegisterMetaType<AVFrame *>("AVFrame*");
    connect(m_decoder.get(), &Decoder::Paint, m_media, &WMain::onPaint);
    connect(m_decoder.get(), &Decoder::Loading, m_media, &WMain::onLoading);
    connect(m_decoder.get(), &Decoder::Started, this, &PlaybackSession::onStarted);
    connect(m_decoder.get(), &Decoder::Downloading, m_media->foot()->seekBar(), &WSlider::setAvailable);
    connect(m_decoder.get(), &Decoder::Playing, this, &PlaybackSession::onPlaying);
    // What this opening has made playable; an earlier opening's reports are old news.
    connect(m_decoder.get(), &Decoder::Downloading, this, [this](int seconds) {
        if (m_opening)
            m_available = seconds;
    });
    connect(m_decoder.get(), &Decoder::Error, this, &PlaybackSession::onError);
    connect(m_decoder.get(), &Decoder::Silent, m_media, &WMain::setSilent);
    connect(m_decoder.get(), &Decoder::Closed, this, &PlaybackSession::onClosed);
    m_decoder->setSize(m_media->size() * m_window->devicePixelRatioF());

    // The desktop's media controls and the power requests.
    m_mpris = new Mpris(QString::fromLatin1(Build::appName), this);
    m_power = new PowerInhibit(QString::fromLatin1(Build::appName), this);

    connectControls();
    connectDesktop();
}

PlaybackSession::~PlaybackSession()
{
    // The decoder's threads end before the widgets that receive their reports; the
    // pictures it sent that the media area has not taken yet are freed.
    m_decoder.reset();
    m_media->closeAndDrain();
}

void PlaybackSession::connectControls()
{
    WFoot *foot = m_media->foot();
    connect(foot, &WFoot::playClicked, this, &PlaybackSession::Toggle);
    connect(foot, &WFoot::seek, this, [this](int v) { m_decoder->seek(v, SeekFlag::Nearest); });
    connect(foot->gain(), &WGain::valueChanged, this, &PlaybackSession::SetVolume);
    connect(foot->rate(), &WRate::valueChanged, this, &PlaybackSession::Rate);

    // The stored volume and speed reach the decoder through the handlers; a control that
    // already shows the value emits nothing, so the handler runs once more for it.
    const Settings &settings = Settings::get();
    const int gain = settings.pgain, rate = settings.prate;
    foot->gain()->step(gain, false);
    SetVolume(foot->gain()->value());
    foot->rate()->step(rate, false);
    Rate(foot->rate()->value());
    m_controlsSet = true;
}

void PlaybackSession::connectDesktop()
{
    connect(m_mpris, &Mpris::playPauseRequested, this, [this] {
        if (Toggle())
            emit activationRequested();
    });
    connect(m_mpris, &Mpris::playRequested, this, [this] { Learner(PlayRequest::Play); });
    connect(m_mpris, &Mpris::pauseRequested, this, [this] { Learner(PlayRequest::Pause); });
    connect(m_mpris, &Mpris::stopRequested, this, &PlaybackSession::stopRequested);
    connect(m_mpris, &Mpris::raiseRequested, this, &PlaybackSession::raiseRequested);
    connect(m_mpris, &Mpris::nextRequested, this, [this] { emit lessonRequested(1); });
    connect(m_mpris, &Mpris::previousRequested, this, [this] { emit lessonRequested(-1); });
    connect(m_mpris, &Mpris::seekRequested, this, [this](qint64 offsetUs) {
        const int seconds = int(qRound64(offsetUs / 1e6));
        // A jump past the end is a jump to the next lesson.
        if (m_item && m_watched.lastPosition() + seconds > duration()) {
            if (m_mpris->canGoNext())
                emit lessonRequested(1);
            return;
        }
        SeekBy(seconds);
    });
    connect(m_mpris, &Mpris::positionRequested, this, [this](qint64 us) { SeekTo(int(qRound64(us / 1e6))); });
    WFoot *foot = m_media->foot();
    connect(m_mpris, &Mpris::rateRequested, this, [this, foot](double rate) {
        // No speed of 0: the desktop means pause.
        if (rate <= 0) {
            Learner(PlayRequest::Pause);
            return;
        }
        foot->rate()->step(qRound(rate * 10) - 5, false);
    });
    connect(m_mpris, &Mpris::volumeRequested, this, [foot](double volume) {
        foot->gain()->step(qBound(0, int(qRound(volume * 100)), 100), false);
    });
    m_mpris->setRateRange(WRate::speed(foot->rate()->slider()->minimum()),
                          WRate::speed(foot->rate()->slider()->maximum()));
    m_mpris->setRate(WRate::speed(foot->rate()->value()));
    m_mpris->setVolume(foot->gain()->value() / 100.0);
}

void PlaybackSession::feedback(const QString &text)
{
    // Over the picture of a lesson only.
    if (m_item && m_controlsSet)
        m_media->feedback()->flash(text);
}

void PlaybackSession::announce(WMedia *item)
{
    Mpris::Track track;
    track.hexId = Doc::hexId(item->itemId);
    track.title = item->name;
    track.album = m_courseName;
    track.number = item->number;
    track.lengthMs = item->durationMs;
    track.artPath = picturePath(m_courseFolder, item->picture);
    if (track.artPath.isEmpty())
        track.artPath = picturePath(m_courseFolder, m_coursePicture);
    m_mpris->setTrack(track);
    m_mpris->setPosition(0);
    m_mpris->setCanSeek(true);
}

void PlaybackSession::setCourse(const QString &folder, const QString &remoteBase, const QString &name,
                                const QString &picture)
{
    m_courseFolder = folder;
    m_courseName = name;
    m_coursePicture = picture;
    m_decoder->setCourse(folder, remoteBase);
}

void PlaybackSession::setNeighbours(bool previous, bool next)
{
    m_mpris->setNeighbours(m_item && previous, m_item && next);
}

bool PlaybackSession::busy() const
{
    return m_decoder->pending() > 1;
}

void PlaybackSession::begin(WMedia *item)
{
    m_item = item;
    m_positionKnown = false;
    m_opening = false;
    // The queue pauses again for this item; an earlier item's Closed no longer frees it.
    m_queueWaits = false;
    m_available = -1;
    // The queue closes this file first if it is downloading it.
    m_downloads->Pause(true, item->itemId);
    announce(item);
    const Settings &settings = Settings::get();
    // Without pcont every item starts from its beginning.
    const int resume = settings.pcont ? ItemMetas::resumeSecond(item->itemId) : 0;
    m_decoder->play(item, resume, decoderOptions(settings));
}

void PlaybackSession::end(bool shuttingDown)
{
    WMedia *item = m_item;
    // Without any position report the opening failed before it began: the stored position
    // stays as it was.
    if (item && m_positionKnown)
        ItemMetas::storeResumeSecond(item->itemId, m_watched.lastPosition());
    const QVector<WatchedRanges::Range> ranges = m_watched.take();
    const bool positionKnown = m_positionKnown;
    m_positionKnown = false;
    m_media->foot()->setPosition(0);
    if (item && !ranges.isEmpty())
        emit rangesWatched(item->itemId, ranges, shuttingDown);
    if (item && positionKnown)
        emit watchedKept(item->itemId, ranges, false);
    m_opening = false;
    m_ended = false;
    m_available = -1;
    m_decoder->stop(shuttingDown);
    // Until the opening has ended, the stream reader may still write the file; the queue,
    // which may download the same file, waits for that (a decoder thread waited for is over).
    m_queueWaits = !shuttingDown && m_decoder->pending() > 0;
    if (!m_queueWaits)
        m_downloads->Pause(false, QByteArray());
    m_mpris->setTrack(Mpris::Track());
    m_mpris->setCanSeek(false);
    m_mpris->setNeighbours(false, false);
    m_mpris->setPosition(0);
    m_mpris->setStatus(Mpris::Stopped);
    m_item = nullptr;
}

bool PlaybackSession::Play(int state)
{
    if (!m_decoder)
        return false;
    // Any other play or pause decides from now on; the focus owes no resume.
    m_focusPaused = false;
    m_media->tick(true);
    m_playing = m_decoder->setPlaying(state);
    m_media->foot()->setPlaying(m_playing);
    updatePower();
    // The decoder rewinds an item that ended; playing it now starts it over.
    if (m_ended && m_playing) {
        m_ended = false;
        emit playingAgain();
    }
    return m_playing;
}

bool PlaybackSession::Learner(int state)
{
    const bool playing = Play(state);
    feedback(LFeedback::playText(playing));
    return playing;
}

bool PlaybackSession::Toggle()
{
    return Learner(PlayRequest::Toggle);
}

void PlaybackSession::updatePower()
{
    if (!m_power || !m_mpris)
        return;
    const bool mediaOpen = m_item;
    const bool video = mediaOpen && m_item->video;
    m_power->set(PowerInhibit::forPlayback(m_playing && mediaOpen, video));
    m_mpris->setStatus(!mediaOpen ? Mpris::Stopped : m_playing ? Mpris::Playing : Mpris::Paused);
}

void PlaybackSession::Rate(int step)
{
    Settings &settings = Settings::get();
    settings.prate = step;
    const double speed = (step + 5) / 10.0;
    m_decoder->setRate(speed);
    m_media->foot()->rate()->setLabel(QString::asprintf("%01.1fx", speed));
    m_mpris->setRate(speed);
    feedback(LFeedback::speedText(speed));
    if (!settings.pratea && step > 5 && !m_rateWarning) {
        // The window's notice, in the window's translation context.
        m_rateWarning = new WDialog(m_window);
        m_rateWarning->addButton(QCoreApplication::translate("Win", "Understand"),
                                 [] { Store::writeSetting(QStringLiteral("pratea"), true); });
        m_rateWarning->setMessage(QCoreApplication::translate("Win", "Rate Computation."), true);
    }
}

void PlaybackSession::SetVolume(int value)
{
    Settings::get().pgain = value;
    m_decoder->setVolume(value / 100.0);
    m_mpris->setVolume(value / 100.0);
    feedback(LFeedback::volumeText(value));
}

void PlaybackSession::SeekBy(int seconds)
{
    const int target = m_watched.lastPosition() + seconds;
    // The decoder ignores a jump past what is playable; the picture says why when the place
    // exists but has not been downloaded, and nothing past the end.
    m_decoder->seek(target, seconds < 0 ? SeekFlag::Backward : SeekFlag::Forward);
    if (target <= availableSeconds())
        feedback(LFeedback::jumpText(seconds, target, duration()));
    else if (target <= duration())
        feedback(LFeedback::notDownloadedText());
}

bool PlaybackSession::SeekTo(int second, const QString &text)
{
    if (!m_item)
        return false;
    const int target = qBound(0, second, qMax(0, duration()));
    if (target > availableSeconds()) {
        feedback(LFeedback::notDownloadedText());
        return false;
    }
    m_decoder->seek(target, target < m_watched.lastPosition() ? SeekFlag::Backward : SeekFlag::Forward);
    feedback(text.isEmpty() ? LFeedback::placeText(target, duration()) : text);
    return true;
}

bool PlaybackSession::SeekChapter(int step)
{
    if (!m_item || m_item->chapters.isEmpty())
        return false;
    const QVector<Chapter> &chapters = m_item->chapters;
    const int now = m_watched.lastPosition();
    int found = -1;
    if (step > 0) {
        for (int i = 0; i < chapters.size() && found < 0; ++i) {
            if (chapters[i].start > now)
                found = i;
        }
    } else {
        for (int i = 0; i < chapters.size(); ++i) {
            if (chapters[i].start < now - chapterGrace)
                found = i;
        }
    }
    if (found < 0)
        return step < 0 && SeekTo(0);
    // Chapter names come from course documents: in their own direction.
    return SeekTo(chapters[found].start, isolated(chapters[found].name));
}

int PlaybackSession::duration() const
{
    return m_item ? m_item->durationMs / 1000 : 0;
}

int PlaybackSession::availableSeconds() const
{
    return m_available;
}

void PlaybackSession::setTargetSize(QSize size)
{
    m_decoder->setSize(size);
}

void PlaybackSession::WindowFocus(bool active)
{
    if (!Settings::get().ppause)
        return;
    if (active) {
        // Only the focus's own pause is undone by it.
        if (m_focusPaused)
            Play(PlayRequest::Play);
    } else if (m_playing && !Play(PlayRequest::Pause)) {
        m_focusPaused = true;
    }
}

void PlaybackSession::storeControls()
{
    Store::writeSetting(QStringLiteral("prate"), Settings::get().prate);
    Store::writeSetting(QStringLiteral("pgain"), Settings::get().pgain);
}

void PlaybackSession::onStarted(MediaItem *item, int width, int height)
{
    // A report about an item that was closed meanwhile is old news.
    if (!m_opening || !m_item || item != static_cast<MediaItem *>(m_item.data()))
        return;
    m_media->begin(item, width, height);
}

void PlaybackSession::onPlaying(int second, bool seeked)
{
    // Reports are queued: after an item stops, or while the next one waits for its opening
    // (announced by OpeningStarts), reports of the earlier opening may still come and are
    // dropped.
    if (!m_item)
        return;
    if (second == PlayingReport::OpeningStarts) {
        m_opening = true;
        m_watched = WatchedRanges();
        m_positionKnown = false;
        m_ended = false;
    }
    if (!m_opening)
        return;
    if (second < 0) {
        Play(second == PlayingReport::OpeningStarts ? PlayRequest::Play : PlayRequest::Pause);
        emit sideWanted();
        if (second == PlayingReport::MediaEnded) {
            m_ended = true;
            // The ranges up to the last position, as the stop will send them; the running
            // range stays open until then.
            WatchedRanges upToNow = m_watched;
            const QPointer<WMedia> item = m_item;
            emit watchedKept(item->itemId, upToNow.take(), true);
            if (item && item == m_item)
                emit lessonEnded(item);
        }
        return;
    }
    m_positionKnown = true;
    m_watched.report(second, seeked);
    m_media->foot()->setPosition(second);
    if (seeked)
        m_mpris->seeked(second * qint64(1000000));
    else
        m_mpris->setPosition(second * qint64(1000000));
}

void PlaybackSession::onClosed()
{
    // Reports are queued: once none is pending, nothing holds a file any more.
    if (!m_queueWaits || m_decoder->pending() > 0)
        return;
    m_queueWaits = false;
    m_downloads->Pause(false, QByteArray());
}

void PlaybackSession::onError(int code, int detail, const QString &text)
{
    // An error of an opening that was stopped meanwhile is old news.
    if (!m_opening)
        return;
    emit failed(code, detail, text);
}
