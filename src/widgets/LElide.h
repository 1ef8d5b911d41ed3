// A one-line title that gives way to what stands beside it. A QLabel asks its layout for
// the whole width of its text, so a long title pushes the time and icon of its row out of
// a narrow side bar; this one asks for its text's width, takes less when that is all there
// is, and then draws its text ending in an ellipsis. text() stays the whole title.
#pragma once

#include <QLabel>

class LElide : public QLabel
{
    Q_OBJECT
public:
    explicit LElide(const QString &text = QString(), QWidget *parent = nullptr);

    // The text as drawn at the label's width now.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRoom() const;
};
