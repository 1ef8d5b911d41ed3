#include "courses/SCourse.h"

#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/WMedia.h"
#include "courses/WSegment.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SCourse::SCourse(CourseHost *host, QWidget *parent)
    : WSPane(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("course"));
}

void SCourse::Load(const QString &folder, const QJsonObject &info, const QJsonArray &data,
                   const QStringList &passedExams)
{
    // A title is shown as written, even when it looks like markup.
    title()->setTextFormat(Qt::PlainText);
    title()->setText(elideTitle(Doc::stringAt(info, "name")));

    if (QWidget *old = scrollArea()->takeWidget())
        old->deleteLater();
    m_rows.clear();
    m_segments.clear();
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 10);

    WSegment *segment = nullptr;
    WExam *gate = nullptr;
    for (const Doc::Listed &listed : Doc::listElements(data)) {
        if (listed.type == QLatin1String("seg")) {
            segment = new WSegment(listed.element, folder);
            m_layout->addWidget(segment);
            m_segments.append(segment);
            continue;
        }
        WContent *row = nullptr;
        switch (Doc::kindOf(listed.type)) {
        case RowKind::Media:
            row = new WMedia(listed.number, listed.element, segment, gate, folder, this, m_host);
            break;
        case RowKind::Text:
            row = new WText(listed.number, listed.element, segment, gate, folder, m_host);
            break;
        case RowKind::Exam: {
            // The store lists passed exams in lower case; a document may write its "_id" in
            // either case.
            const QString id = Doc::stringAt(listed.element, "_id");
            const bool passed = passedExams.contains(id) || passedExams.contains(Doc::hexId(Doc::idBytes(id)));
            auto *exam = new WExam(listed.number, listed.element, segment, gate, passed, m_host, folder);
            if (exam->preq)
                gate = exam;
            row = exam;
            break;
        }
        case RowKind::Other:
            break;
        }
        if (!row)
            continue;
        if (segment)
            segment->bodyLayout->addWidget(row);
        else
            m_layout->addWidget(row);
        m_rows.append(row);
    }
    m_layout->addStretch();
    scrollArea()->setWidget(m_content);
    // A widget put into a visible scroll area stays hidden until shown.
    m_content->show();
    show();
}

WContent *SCourse::row(const QByteArray &id) const
{
    for (WContent *r : m_rows) {
        if (r->itemId == id)
            return r;
    }
    return nullptr;
}

void SCourse::Filter(const QString &text)
{
    if (!m_content)
        return;
    for (WSearch *block : m_content->findChildren<WSearch *>(QString(), Qt::FindDirectChildrenOnly))
        block->Filter(text);
}
