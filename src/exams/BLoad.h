// The exam overlay's start and end buttons: a caption with a small spinner that turns
// while the button waits for something (the online start check). Space and Enter press it
// as a click does while it has the focus.
#pragma once

#include <QFrame>

class QLabel;
class WLoad;

class BLoad : public QFrame
{
    Q_OBJECT
public:
    // `key` is the caption's translation key in the context "MExam".
    BLoad(const char *key, QWidget *parent = nullptr);

    // True starts and shows the spinner and ignores clicks; false stops and hides it.
    void Busy(bool busy);
    bool isBusy() const { return m_busy; }

    QLabel *caption() const { return m_caption; }
    WLoad *spinner() const { return m_spinner; }

signals:
    // A mouse button was released on the frame, or a key pressed it, while it was not busy.
    void Clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    WLoad *m_spinner;
    QLabel *m_caption;
    bool m_busy = false;
};
