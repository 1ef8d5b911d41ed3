// The side bar: holds the four pages in one column and shows at most one of them.
//
// The pages come from other folders and are handed in with setPage, so this class needs
// none of their headers. What the pages do when they are switched is reached through
// signals that the page classes connect to their own operations:
//   coursesRequested      -> SCourses::Load (which shows the courses page when it has rows)
//   leavingCourses        -> SCourses disables its search and hides itself
//   courseRequested(...)  -> SCourse::Load (which shows the course page)
// and the page buttons connect to the slots below (see connectPages in the pages' owner):
//   courses page: downloads button -> openDownloads, settings button -> openSettings
//   downloads and settings pages: back button -> openCoursesPage
//   course page: back button -> closeCourse (emits closeCourseRequested: the course closes)
#pragma once

#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

class QVBoxLayout;

class WSide : public QFrame
{
    Q_OBJECT
public:
    enum Page { Courses, Downloads, Settings, Course, PageCount };

    explicit WSide(QWidget *parent = nullptr);

    // Adds a page (hidden) to the column; the side bar takes ownership. A page given
    // again for the same kind replaces and deletes the earlier one.
    void setPage(Page kind, QWidget *page);
    QWidget *page(Page kind) const { return m_pages[kind]; }

public slots:
    // Hides every page and asks the courses page to load (it shows itself when it has rows).
    void showCourses();
    // The courses page leaves; the settings page hides; the course page loads the course.
    void showCourse(const QString &folder, const QJsonObject &info, const QJsonArray &data,
                    const QStringList &passedExams);
    void openDownloads();
    void openSettings();
    void openCoursesPage();
    void closeCourse();

signals:
    void coursesRequested();
    void leavingCourses();
    void courseRequested(const QString &folder, const QJsonObject &info, const QJsonArray &data,
                         const QStringList &passedExams);
    // The media area goes idle (WMain::showIdle) before the downloads or settings page opens.
    void idleRequested();
    // The course page's back button: the course closes (CourseController::CloseCourse).
    void closeCourseRequested();

private:
    void setShown(Page kind, bool shown);

    QVBoxLayout *m_layout;
    QWidget *m_pages[PageCount] = {};
};
