// The text viewer: a text page's title as a centred heading and its HTML below, every
// picture fitted to the viewer's width, links handed to the system's browser. The page is
// a RichText document: its pictures come from the course's picture folder only.
//
// installOverlays (exams/Overlays.h) connects WMain::textRequested -> ShowItem. User-interface
// thread only.
#pragma once

#include <QTextBrowser>
#include <QTextImageFormat>
#include <QVector>

class RichText;
class WText;

class MText : public QTextBrowser
{
    Q_OBJECT
public:
    // A picture of the shown document: its character position and format. The format keeps
    // the picture's natural width in its first user property once the picture has loaded.
    struct Picture {
        int position = 0;
        QTextImageFormat format;
    };
    static constexpr int naturalWidthProperty = QTextFormat::UserProperty;

    explicit MText(QWidget *parent = nullptr);

    // Shows `title` (the row's lower-case title) and `html` (the row's prepared text, its
    // picture addresses already turned into paths of `pictureFolder`).
    void Show(const QString &title, const QString &html, const QString &pictureFolder);
    const QVector<Picture> &pictures() const { return m_pictures; }
    RichText *page() const { return m_page; }

    // Drops a line break that stands right before a preformatted block or a picture.
    static QString dropBreaks(QString html);

public slots:
    void Show(WText *row);
    // WMain hands its items over as QObject; anything but a text row is ignored.
    void ShowItem(QObject *item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void fitPictures();
    // The picture's width in pixels, remembered in the format once it has loaded; 0 until then.
    int naturalWidth(QTextImageFormat &format);
    void linkClicked(const QUrl &url);

    RichText *m_page;
    QVector<Picture> m_pictures;
};
