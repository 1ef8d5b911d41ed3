#include "exams/MText.h"

#include "courses/IconTable.h"
#include "courses/WContent.h"

#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

MText::MText(QWidget *parent)
    : QTextBrowser(parent)
{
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

bool MText::opensOutside(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

void MText::linkClicked(const QUrl &url)
{
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    // A page is no place to start local programs or open local files from.
    if (opensOutside(url))
        openExternal(url);
}

void MText::ShowItem(QObject *item)
{
    if (auto *row = qobject_cast<WText *>(item))
        Show(row);
}

void MText::Show(WText *row)
{
    if (row)
        Show(row->searchName, row->text);
}

void MText::Show(const QString &title, const QString &html)
{
    m_pictures.clear();
    setHtml(QStringLiteral("<h2 style='text-align: center;'>") + title + QStringLiteral("</h2>") + dropBreaks(html));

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

    QTextCursor cursor(doc);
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

    show();
    fitPictures();
}

void MText::fitPictures()
{
    QTextDocument *doc = document();
    QTextCursor cursor(doc);
    for (Picture &picture : m_pictures) {
        QTextImageFormat &format = picture.format;
        if (!format.hasProperty(naturalWidthProperty)) {
            const QVariant resource = doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
            int width = 0;
            if (resource.canConvert<QImage>() && resource.type() == QVariant::Image)
                width = resource.value<QImage>().width();
            else if (resource.type() == QVariant::Pixmap)
                width = resource.value<QPixmap>().width();
            else if (resource.type() == QVariant::ByteArray)
                width = QImage::fromData(resource.toByteArray()).width();
            // A picture that did not load is looked for again on the next resize.
            if (width > 0)
                format.setProperty(naturalWidthProperty, width);
        }
        format.setQuality(100);
        format.setWidth(qMax(0, qMin(this->width() - 42, format.intProperty(naturalWidthProperty))));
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
