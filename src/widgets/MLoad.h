// The loading overlay of the media area: a darkened cover with the progress ring, an
// optional status text and a help button for network trouble.
#pragma once

#include <QFrame>
#include <QUrl>

class QLabel;
class QPushButton;
class WLoad;

class MLoad : public QFrame
{
    Q_OBJECT
public:
    explicit MLoad(QWidget *parent = nullptr);

    // x >= 1 dismisses the overlay. Below 1 it shows the ring at x; the label and the help
    // button appear only with a non-empty text.
    void setProgress(double x, const QString &text = QString());
    // Hides the ring and the overlay once; a second call does nothing.
    void dismiss();

    bool dismissed() const { return m_dismissed; }
    WLoad *ring() const { return m_ring; }
    QLabel *message() const { return m_message; }
    QPushButton *helpButton() const { return m_help; }
    static QUrl helpUrl();
    // `text` with a zero-width space after every character of its words longer than a
    // card's line can hold (addresses), so that word wrap can break them anywhere.
    static QString breakable(const QString &text);

private:
    bool m_dismissed = true;
    WLoad *m_ring;
    QLabel *m_message;
    QPushButton *m_help;
};
