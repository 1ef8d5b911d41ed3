/*
 * Builds a folding segment, made of a heading with title, done count and arrow above a body with
 * an optional description and the page's rows. A left click on the heading goes to setExpanded,
 * which has the page build the rows before the body is shown and then turns the arrow. holdCurrent
 * locks the heading and forces the body open, while Filter decides whether the whole segment is
 * visible. The done count follows the progress board's change signal.
 */
#include "courses/WSegment.h"

#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/SCourse.h"
#include "courses/ProgressBoard.h"
#include "resources/BuildSettings.h"
#include "widgets/Accessible.h"
#include "widgets/Bidi.h"
#include "widgets/LElide.h"
#include "widgets/LRich.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

WSegHead::WSegHead(const QString &name, WSegment *segment)
    : QWidget(segment)
    , m_segment(segment)
{
    setObjectName(QStringLiteral("head"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 15, 15, 0);
    row->setSpacing(0);
    nameLabel = new LElide(isolated(elideTitle(name)), this);
    nameLabel->setObjectName(QStringLiteral("name"));
    // A title is shown as written, even when it looks like markup.
    nameLabel->setTextFormat(Qt::PlainText);
    // The label may show a shortened title, so the tooltip is made from the full name.
    nameLabel->setToolTip(plainToolTip(name));
    row->addWidget(nameLabel);
    row->addStretch();
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("count"));
    countLabel->setContentsMargins(4, 0, 6, 0);
    countLabel->setStyleSheet(QStringLiteral("QLabel {font-size: 11px; color: ") + QLatin1String(Build::textColor)
                              + QStringLiteral("}"));
    countLabel->hide();
    row->addWidget(countLabel);
    arrow = new QLabel(this);
    arrowOpacity = new QGraphicsOpacityEffect(arrow);
    arrowOpacity->setOpacity(1);
    arrow->setGraphicsEffect(arrowOpacity);
    row->addWidget(arrow);
    // A reader says "Basics, button, Section, collapsed".
    Accessible::markClickable(this);
    setAccessibleName(Accessible::withoutMarks(name));
    nameLabel->setAccessibleName(accessibleName());
    setAccessibleDescription(tr("Section"));
}

void WSegHead::SetArrow(bool expanded)
{
    Accessible::setExpanded(this, expanded);
    arrow->setPixmap(iconTable().value(QLatin1String(expanded ? "d" : "u") + QLatin1String(Build::iconVariant)));
}

void WSegHead::mouseReleaseEvent(QMouseEvent *event)
{
    // Other buttons, and clicks while the heading is locked, go to the base class, which ignores
    // them so that they pass on to the parent widget.
    if (clickable && event->button() == Qt::LeftButton)
        m_segment->setExpanded(!m_segment->expanded);
    else
        QWidget::mouseReleaseEvent(event);
}

WSegment::WSegment(const QJsonObject &element, const QString &folder)
{
    name = Doc::stringAt(element, "name");
    desc = Doc::stringAt(element, "desc");
    // Filter compares case-sensitively against these lower-case copies, so its text has to arrive
    // in lower case: "bas" finds "Basics", "Bas" does not.
    searchName = name.toLower();
    searchDesc = desc.toLower();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    head = new WSegHead(name, this);
    column->addWidget(head);
    body = new QWidget(this);
    bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 7, 0, 7);
    bodyLayout->setSpacing(0);
    if (!WContent::isBlank(desc)) {
        descLabel = new LRich(WContent::descriptionMarkup(desc, false),
                              folder.isEmpty() ? QString() : Doc::pictureFolder(folder), body);
        descLabel->setObjectName(QStringLiteral("desc"));
        descLabel->setWordWrap(true);
        connect(descLabel, &QLabel::linkActivated, this, [](const QString &link) { openCourseLink(QUrl(link)); });
        descLabel->setContentsMargins(15, 0, 15, 7);
        bodyLayout->addWidget(descLabel);
    }
    column->addWidget(body);
    // No page is set yet, so this builds no rows; it hides the body and gives the arrow its first
    // picture.
    setExpanded(false);
    connect(ProgressBoard::get(), &ProgressBoard::changed, this, &WSegment::refreshMarks);
}

void WSegment::refreshMarks()
{
    const ProgressBoard *board = ProgressBoard::get();
    // With no open board, or while index is still -1, the count is 0 and the label is hidden.
    const int items = board->isOpen() && index >= 0 ? board->progress().segmentItems(index) : 0;
    head->countLabel->setVisible(items > 0);
    if (items > 0)
        head->countLabel->setText(tr("%1 of %2 done").arg(board->progress().segmentDone(index)).arg(items));
}

void WSegment::setExpanded(bool on)
{
    // This runs on every call with true, even when the body is already open, so buildSegment has
    // to cope with rows that exist.
    if (on && page)
        page->buildSegment(this);
    expanded = on;
    body->setVisible(on);
    head->SetArrow(on);
}

void WSegment::holdCurrent(bool on)
{
    head->clickable = !on;
    head->arrowOpacity->setOpacity(on ? 0.3 : 0.999);
    holdsCurrent = on;
    // Releasing the hold unlocks the heading but leaves the body open.
    if (on)
        setExpanded(true);
}

QList<WContent *> WSegment::rows() const
{
    // In page order: a row built on its own stands in its place, made before those around it.
    QList<WContent *> rows;
    // The layout can also hold the description, so anything that is not a WContent is skipped.
    for (int i = 0; i < bodyLayout->count(); ++i) {
        if (auto *row = qobject_cast<WContent *>(bodyLayout->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

bool WSegment::Filter(const QString &text)
{
    m_filter = text;
    bool any = false;
    // Filter is called before "|| any", so that a match in one block does not keep the later ones
    // from being filtered.
    for (WSearch *block : body->findChildren<WSearch *>(QString(), Qt::FindDirectChildrenOnly))
        any = block->Filter(text) || any;
    // Rows not built yet are searched in what the page keeps of them.
    if (page && !any)
        any = page->unbuiltMatch(this, text);
    // A match in the title or description keeps the segment visible even when no row matches.
    setVisible(text.isEmpty() || any || searchName.contains(text) || searchDesc.contains(text));
    return false;
}
