// The control bar: time, title and chapter, the seek bar, play, volume, speed and the
// side-bar button. It shows state and reports the user's actions; Win acts on them.
#pragma once

#include <QWidget>

#include "engine/MediaItem.h"

class BButton;
class LTime;
class QLabel;
class QTimer;
class WGain;
class WRate;
class WSlider;

class WFoot : public QWidget
{
    Q_OBJECT
public:
    explicit WFoot(QWidget *parent = nullptr);

    // A new item: resets the seek bar, the labels and the time.
    void setMedia(const MediaItem *item);
    // A position report; the seek bar stays where the user holds it.
    void setPosition(int seconds);
    void setPlaying(bool playing);

    LTime *time() const { return m_time; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *chapterLabel() const { return m_chapter; }
    WSlider *seekBar() const { return m_seek; }
    BButton *playButton() const { return m_play; }
    BButton *sideButton() const { return m_side; }
    WGain *gain() const { return m_gain; }
    WRate *rate() const { return m_rate; }
    bool seeking() const { return m_seeking; }
    // Index of the chapter on show, -1 for none.
    int currentChapter() const { return m_currentChapter; }
    bool playingIcon() const { return m_playing; }

    // The small label above the seek bar: the time under the pointer with its chapter, or
    // for a moment "Not downloaded yet" after a click past the downloaded part.
    QLabel *hintLabel() const { return m_hint; }
    // "01:23 · Chapter" for `second` of an item of `total` seconds ("01:23" without chapters).
    static QString hintText(int second, int total, const QVector<Chapter> &chapters);

    static constexpr int barHeight = 125;
    static constexpr int refusalMs = 1500;

signals:
    void seek(int seconds);
    void playClicked();
    void sideClicked();

private:
    void updateChapter(int seconds);
    void showHint(int x, const QString &text);
    void pointerMoved(int x);
    void refused(int x);

    LTime *m_time;
    QLabel *m_title;
    QLabel *m_chapter;
    WSlider *m_seek;
    BButton *m_play;
    WGain *m_gain;
    WRate *m_rate;
    BButton *m_side;
    bool m_seeking = false;
    bool m_playing = false;
    QVector<Chapter> m_chapters;
    int m_currentChapter = -1;
    QLabel *m_hint;
    QTimer *m_refusal; // running while the refusal shows
};
