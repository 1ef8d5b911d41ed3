// Picture overlay for items without video: the picture in a square over a blurred,
// enlarged copy of itself.
#pragma once

#include <QFrame>
#include <QImage>

class MImage : public QFrame
{
    Q_OBJECT
public:
    explicit MImage(QWidget *parent = nullptr);

    void setFolder(const QString &folder);
    // Shows the folder's picture of that name; a name that is empty, has a folder part, or
    // is no picture PictureFile may read hides the overlay.
    void setImage(const QString &name);

    const QImage &image() const { return m_image; }
    const QImage &blurred() const { return m_blurred; }

    // Where the two layers go in a W x H overlay.
    static QRect backdropRect(int w, int h);
    static QRect pictureRect(int w, int h);
    static QImage blur(const QImage &image, qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_folder;
    QImage m_image;
    QImage m_blurred;
};
