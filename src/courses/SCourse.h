// The page of one open course: its title, the search, and the items as rows grouped into
// collapsible segments. Rebuilt from the course's documents each time a course opens.
#pragma once

#include "widgets/WSPane.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class CourseHost;
class QVBoxLayout;
class WContent;
class WSegment;

class SCourse : public WSPane
{
    Q_OBJECT
public:
    explicit SCourse(CourseHost *host, QWidget *parent = nullptr);

    // Builds the page from the storage folder, both documents and the course's passed exams
    // (as "_id" texts), then shows it. Rows of the previous build are deleted later, so a row
    // still held elsewhere must be let go before the next event loop turn.
    void Load(const QString &folder, const QJsonObject &info, const QJsonArray &data,
              const QStringList &passedExams);

    QWidget *contentWidget() const { return m_content; }
    // Every row in page order, and the segments.
    QList<WContent *> rows() const { return m_rows; }
    QList<WSegment *> segments() const { return m_segments; }
    // The row whose identifier bytes are `id`, or none.
    WContent *row(const QByteArray &id) const;

    void Filter(const QString &text) override;

private:
    CourseHost *m_host;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<WContent *> m_rows;
    QList<WSegment *> m_segments;
};
