// The small label over the picture that answers what the learner just did: the volume, a
// jump, the speed, play or pause, mute, the chapter reached. It shows at once, holds for
// a second and fades; a new text starts it over. It stands in the top corner of the
// picture on the interface's reading side (left, or right in a right-to-left interface),
// never under the title bar, and never takes the mouse.
//
// The texts are made here from the values, so every caller says the same thing the same
// way. User-interface thread only.
#pragma once

#include <QLabel>
#include <QTimer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

class LFeedback : public QLabel
{
    Q_OBJECT
public:
    explicit LFeedback(QWidget *parent = nullptr);

    // Shows `text` (plain text) and starts the hold and the fade over.
    void flash(const QString &text);
    // Where the picture lies in the parent (the whole parent when null); then place().
    void setPicture(const QRect &picture);
    // Where the label stands in its parent, from the picture; called on resizes.
    void place();

    // The texts, in the interface's language.
    static QString volumeText(int percent);    // "Volume 40%", "Muted" at 0
    static QString playText(bool playing);     // "Playing", "Paused"
    static QString speedText(double speed);    // "Speed 1.5x"
    // A relative jump: "+10 s · 01:23" (the new time in the item's time format).
    static QString jumpText(int seconds, int target, int total);
    // A jump to a place: "01:23 / 12:34".
    static QString placeText(int target, int total);
    static QString notDownloadedText();        // "Not downloaded yet"

    bool isFading() const;
    // The effect's opacity now, 1 while held.
    double opacity() const;

    static constexpr int holdMs = 1000;
    static constexpr int fadeMs = 400;
    static constexpr int margin = 20;

private:
    QRect m_picture;
    QTimer m_hold;
    QGraphicsOpacityEffect *m_effect;
    QPropertyAnimation *m_fade;
};
