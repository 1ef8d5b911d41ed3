#include "exams/MText.h"

#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/WContent.h"
#include "widgets/Bidi.h"
#include "widgets/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QWheelEvent>

MText::MText(QWidget *parent)
    : QTextBrowser(parent)
    , m_page(new RichText(this))
{
    setDocument(m_page);
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    setContextMenuPolicy(Qt::NoContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Links are opened here, so that the viewer itself never leaves the page.
    setOpenLinks(false);
    setOpenExternalLinks(true);
    connect(this, &QTextBrowser::anchorClicked, this, &MText::linkClicked);

    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    scroller->setScrollerProperties(properties);

    document()->setDefaultStyleSheet(QStringLiteral("pre {white-space: normal}"));
    document()->setDocumentMargin(20);
}

QString MText::dropBreaks(QString html)
{
    static const QRegularExpression breakBefore(QStringLiteral("<br/?>\\s*<(pre|img)"));
    return html.replace(breakBefore, QStringLiteral("<\\1"));
}

void MText::linkClicked(const QUrl &url)
{
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    openCourseLink(url);
}

void MText::ShowItem(QObject *item)
{
    if (auto *row = qobject_cast<WText *>(item))
        Show(row);
}

void MText::Show(WText *row)
{
    if (row)
        Show(row->searchName, row->text, row->folder.isEmpty() ? QString() : Doc::pictureFolder(row->folder));
}

void MText::Show(const QString &title, const QString &html, const QString &pictureFolder)
{
    m_pictures.clear();
    // Every page starts with a fresh budget of pictures.
    m_page->setPictureFolder(pictureFolder);
    setHtml(QStringLiteral("<h2 style='text-align: center;'>") + isolated(title) + QStringLiteral("</h2>")
            + dropBreaks(html));

    QTextDocument *doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            // Neighbouring pictures with the same format share one fragment.
            for (int i = 0; i < fragment.length(); ++i)
                m_pictures.append({fragment.position() + i, format.toImageFormat()});
        }
    }

    // A line that breaks before a picture takes the picture's height in Qt's layout, which
    // leaves a tall gap around the text before it. A picture that follows text therefore
    // starts a line of its own, as the dropped line break would have made it.
    QTextCursor cursor(doc);
    int shift = 0;
    for (Picture &picture : m_pictures) {
        picture.position += shift;
        const QTextBlock block = doc->findBlock(picture.position);
        const QChar before = doc->characterAt(picture.position - 1);
        if (picture.position > block.position() && before != QChar::LineSeparator
            && before != QChar::ObjectReplacementCharacter) {
            cursor.setPosition(picture.position);
            cursor.insertText(QString(QChar::LineSeparator));
            ++picture.position;
            ++shift;
        }
    }

    cursor.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(lines);

    QTextBlockFormat around;
    around.setTopMargin(5);
    around.setBottomMargin(10);
    around.setAlignment(Qt::AlignCenter);
    for (const Picture &picture : qAsConst(m_pictures)) {
        cursor.setPosition(picture.position);
        cursor.mergeBlockFormat(around);
    }

    // The title bar's buttons float over the highest 48 pixels; the heading starts below them.
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setTopMargin(doc->documentMargin() + 48);
    doc->rootFrame()->setFrameFormat(root);

    show();
    fitPictures();
}

int MText::naturalWidth(QTextImageFormat &format)
{
    if (!format.hasProperty(naturalWidthProperty)) {
        const QVariant resource = document()->resource(QTextDocument::ImageResource, QUrl(format.name()));
        int width = 0;
        if (resource.type() == QVariant::Image)
            width = resource.value<QImage>().width();
        else if (resource.type() == QVariant::Pixmap)
            width = resource.value<QPixmap>().width();
        else if (resource.type() == QVariant::ByteArray)
            width = QImage::fromData(resource.toByteArray()).width();
        // A picture that did not load is looked for again on the next resize.
        if (width > 0)
            format.setProperty(naturalWidthProperty, width);
    }
    return format.intProperty(naturalWidthProperty);
}

void MText::fitPictures()
{
    QTextDocument *doc = document();
    QTextObjectInterface *images = doc->documentLayout()->handlerForObject(QTextFormat::ImageObject);
    QTextCursor cursor(doc);
    for (Picture &picture : m_pictures) {
        QTextImageFormat &format = picture.format;
        const int shown = qMax(0, qMin(width() - 42, naturalWidth(format)));
        format.setQuality(100);
        format.setWidth(shown);
        // Qt scales pictures by the paint device's resolution over its default one (on
        // screens that are not 96 dpi); the width is meant in the viewer's pixels.
        if (images && shown > 0) {
            const qreal laidOut = images->intrinsicSize(doc, picture.position, format).width();
            if (laidOut > 0 && qAbs(laidOut - shown) >= 0.5)
                format.setWidth(qRound(qreal(shown) * shown / laidOut)); // Qt takes whole pixels
        }
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

void MText::resizeEvent(QResizeEvent *event)
{
    fitPictures();
    QTextBrowser::resizeEvent(event);
}

void MText::wheelEvent(QWheelEvent *event)
{
    QTextBrowser::wheelEvent(event);
    // A wheel turned past either end would reach the media area, which takes it for volume.
    event->accept();
}
