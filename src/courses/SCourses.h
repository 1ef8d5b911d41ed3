// The library: a scrolling list of course cards, the most recently opened first.
//
// A long library is built in slices (SlicedColumn): Load makes the cards that fill the first
// screen and the rest follow on later turns of the event loop, so the first cards are drawn
// at once and the window answers meanwhile. A search filters the cards made so far and the
// later ones as they come.
#pragma once

#include "store/CourseRows.h"
#include "widgets/WSPane.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

class BButton;
class CourseHost;
class QLabel;
class QVBoxLayout;
class SlicedColumn;
class WCourse;

class SCourses : public WSPane
{
    Q_OBJECT
public:
    explicit SCourses(CourseHost *host, QWidget *parent = nullptr);

    BButton *downloadsButton() const { return m_downloads; }
    BButton *settingsButton() const { return m_settings; }
    BButton *addButton() const { return m_add; }

    // Rebuilds the list from the store. True when at least one course is listed. An empty
    // library shows a short notice with the "Add Course" button instead of a blank page and
    // returns false; a failed query is reported and returns false with the page hidden.
    bool Load();

    QWidget *list() const { return m_list; }
    // Every card of the list, those still to come made first.
    QList<WCourse *> cards();
    // Whether cards of the last Load are still to come.
    bool building() const;
    // The empty-library notice of the last Load, or none.
    QWidget *notice() const { return m_notice; }

    void Filter(const QString &text) override;

    // A course page takes the library's place: the search closes and the page hides.
    void Leave();

    // Asks for a package folder and imports it (the "Add Course" buttons).
    void AddCourse();

    // Test seam: answers the folder question instead of the folder chooser.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &title, const QString &start)>;
    static void setFolderChooser(FolderChooser chooser);
    static QString chooseFolder(QWidget *parent, const QString &title, const QString &start);

signals:
    // A package was imported (key of the course).
    void imported(const QByteArray &lid, const QByteArray &cid);


private:
    QWidget *makeNotice();
    bool passes(const WCourse *card) const;

    CourseHost *m_host;
    BButton *m_downloads;
    BButton *m_settings;
    BButton *m_add;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_notice = nullptr;
    QVector<CourseRow> m_rows;       // the rows of the last Load
    SlicedColumn *m_cards = nullptr; // their cards
    QString m_filter;                // the search the cards to come take too
};
