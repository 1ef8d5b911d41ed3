// The title bar: the application button and the window buttons. Win connects the
// buttons to pinning, minimising, maximising, restoring, full screen and closing.
#pragma once

#include <QWidget>

class BButton;
class QPushButton;

class WHead : public QWidget
{
    Q_OBJECT
public:
    explicit WHead(QWidget *parent = nullptr);

    void setPinned(bool pinned);
    // Restore shows in either state; maximise hides when maximised, full screen in full screen.
    void setWindowState(bool maximised, bool fullScreen);

    QPushButton *appButton() const { return m_app; }
    BButton *pinButton() const { return m_pin; }
    BButton *minimizeButton() const { return m_min; }
    BButton *maximizeButton() const { return m_max; }
    BButton *restoreButton() const { return m_norm; }
    BButton *fullScreenButton() const { return m_full; }
    BButton *closeButton() const { return m_close; }
    bool pinned() const { return m_pinned; }

    static constexpr int barHeight = 70;

private:
    QPushButton *m_app;
    BButton *m_pin;
    BButton *m_min;
    BButton *m_max;
    BButton *m_norm;
    BButton *m_full;
    BButton *m_close;
    bool m_pinned = false;
};
