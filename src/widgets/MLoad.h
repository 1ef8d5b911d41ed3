// The loading overlay of the media area: a darkened cover with the progress ring, an
// optional status text and a help button for network trouble. The status text is the
// stream reader's report of failing downloads; while it shows, the card also offers to
// open the item again or to stop it.
#pragma once

#include <QFrame>
#include <QUrl>

class QLabel;
class QPushButton;
class QVBoxLayout;
class WLoad;

class MLoad : public QFrame
{
    Q_OBJECT
public:
    explicit MLoad(QWidget *parent = nullptr);

    // x >= 1 dismisses the overlay. Below 1 it shows the ring at x; the label and the
    // buttons appear only with a non-empty text.
    void setProgress(double x, const QString &text = QString());
    // Hides the ring and the overlay once; a second call does nothing.
    void dismiss();

    bool dismissed() const { return m_dismissed; }
    WLoad *ring() const { return m_ring; }
    // The ring's place in the card; hidden when the card is too short for ring and text.
    QWidget *ringBox() const { return m_ringBox; }
    QLabel *message() const { return m_message; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *helpButton() const { return m_help; }
    QWidget *card() const { return m_card; }
    static QUrl helpUrl();
    // `text` with a zero-width space after every character of its words longer than a
    // card's line can hold (addresses), so that word wrap can break them anywhere.
    static QString breakable(const QString &text);

    // Bands at the top and the bottom of the overlay over which others float their controls
    // (the title bar, the side-bar toggle). The card keeps clear of them while it can.
    void setFloatingBars(int top, int bottom);

    static constexpr int cardWidth = 350;
    static constexpr int roomySpacing = 15;
    static constexpr int tightSpacing = 4;

signals:
    // The buttons of a failing download: open the current item again, or stop it.
    void retryRequested();
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The text comes before the ring: in a card too short for both, the ring gives way,
    // then the spacing shrinks, then the card reaches into the floating bands, so the
    // ring, the text and the buttons are never drawn over each other.
    void fitCard(QSize overlay);

    bool m_dismissed = true;
    int m_topBand = 0;
    int m_bottomBand = 0;
    QWidget *m_card;
    QVBoxLayout *m_column;
    QWidget *m_ringBox;
    WLoad *m_ring;
    QLabel *m_message;
    QWidget *m_buttons;
    QPushButton *m_retry;
    QPushButton *m_close;
    QPushButton *m_help;
};
