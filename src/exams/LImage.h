// A question's picture: scaled to the label's width, its height following the picture's
// proportions.
#pragma once

#include <QLabel>

class LImage : public QLabel
{
    Q_OBJECT
public:
    // A file that does not load leaves the label empty, with a size of 0 x 0 remembered.
    explicit LImage(const QString &path, QWidget *parent = nullptr);

    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_width = 0;
    int m_height = 0;
};
