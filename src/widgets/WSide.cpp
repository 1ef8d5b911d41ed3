/*
 * Keeps one widget slot per page kind in a single column and switches pages by hiding and showing
 * them. Loading and closing are left to whoever is connected to the signals, so showCourses and
 * showCourse show no page themselves. A slot may be empty, and switching it then does nothing.
 */
#include "widgets/WSide.h"

#include <QVBoxLayout>

#include "widgets/UiContext.h"

WSide::WSide(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("side"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setFixedWidth(350);
    setMinimumHeight(0);
    setLayoutDirection(UiContext::get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void WSide::setPage(Page kind, QWidget *page)
{
    // Without this return, giving the same page again would delete it and then store the dangling
    // pointer.
    if (m_pages[kind] == page)
        return;
    delete m_pages[kind];
    m_pages[kind] = page;
    if (!page)
        return;
    page->setParent(this);
    page->hide();
    m_layout->addWidget(page);
}

void WSide::setShown(Page kind, bool shown)
{
    if (m_pages[kind])
        m_pages[kind]->setVisible(shown);
}

void WSide::showCourses()
{
    setShown(Course, false);
    setShown(Settings, false);
    setShown(Downloads, false);
    setShown(Courses, false);
    // Emitted after the hiding: a directly connected receiver runs inside the emit, and a page it
    // shows must not be hidden again afterwards.
    emit coursesRequested();
}

void WSide::showCourse(const QString &folder, const QJsonObject &info, const QJsonArray &data,
                       const QStringList &passedExams)
{
    emit leavingCourses();
    setShown(Settings, false);
    emit courseRequested(folder, info, data, passedExams);
}

void WSide::openDownloads()
{
    emit idleRequested();
    setShown(Courses, false);
    setShown(Downloads, true);
}

void WSide::openSettings()
{
    emit idleRequested();
    setShown(Courses, false);
    setShown(Downloads, false);
    setShown(Settings, true);
}

void WSide::openCoursesPage()
{
    // The page whose back button was pressed leaves, so at most one page shows.
    setShown(Downloads, false);
    setShown(Settings, false);
    setShown(Courses, true);
}

void WSide::closeCourse()
{
    emit closeCourseRequested();
}
