// A question's picture: scaled to the label's width, its height following the picture's
// proportions.
#pragma once

#include <QLabel>

class LImage : public QLabel
{
    Q_OBJECT
public:
    // The picture `name` of the picture folder `folder`, read as PictureFile allows. A
    // picture that is missing or refused leaves the label empty, with a size of 0 x 0
    // remembered.
    LImage(const QString &folder, const QString &name, QWidget *parent = nullptr);

    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_width = 0;
    int m_height = 0;
};
