// The card that goes on to the next item when a lesson has played to its end: "Next:" with the
// item's title, a countdown of a few seconds, "Cancel" and "Play now". It floats over the
// lower middle of the media area (its parent) and follows the parent's size.
//
// The card only counts; what the next item is and how it opens is its owner's (the course
// controller's): accepted comes when the countdown runs out or "Play now" is clicked, dismissed
// when "Cancel" is clicked. Stopping it (stop) emits neither. User-interface thread only.
#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;
class QPushButton;

class MNext : public QFrame
{
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 5;

    explicit MNext(QWidget *parent);

    // Shows the card for the item titled `title` and counts `seconds` down, one a second.
    void start(const QString &title, int seconds = countdownSeconds);
    // Hides the card and stops counting; nothing is emitted.
    void stop();
    bool isCounting() const { return m_timer.isActive(); }
    int secondsLeft() const { return m_left; }

    QLabel *titleLabel() const { return m_title; }
    QLabel *countdownLabel() const { return m_countdown; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *playButton() const { return m_play; }

signals:
    void accepted();
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void showLeft();
    void place();

    QTimer m_timer;
    int m_left = 0;
    QLabel *m_title;
    QLabel *m_countdown;
    QPushButton *m_cancel;
    QPushButton *m_play;
};
