// One course card of the library: title and description; a click opens the course, a right
// click or long touch opens its menu.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "widgets/LRich.h"

class CourseHost;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

class WCourse : public QWidget
{
    Q_OBJECT
public:
    // `info` is the row's info document text.
    WCourse(CourseHost *host, const QByteArray &lid, const QByteArray &cid, const QString &path,
            const QByteArray &info, QWidget *parent = nullptr);

    QByteArray lid, cid;
    QString path;       // storage folder; Change Storage Location updates it
    QString searchName; // lower-case title
    QString searchDesc; // lower-case description
    QLabel *nameLabel = nullptr;
    LRich *descLabel = nullptr;
    // For a course begun: the share of its items done, and the button that opens the course
    // on the item to go on with and starts it; none for a course not begun (or all done, for
    // the button).
    QLabel *percentLabel() const { return m_percent; }
    QPushButton *continueButton() const { return m_continue; }
    QLabel *continueLabel() const { return m_continueLabel; } // the button's text
    QByteArray continueId() const { return m_continueId; }

    // The menu's rows; the caller owns the menu. Actions carry the keys "support", "show",
    // "change", "whole", "files" and "course" as their data.
    QMenu *BuildMenu();
    virtual void Menu(const QPoint &pos);

    // The description label's rich text for the info document's "desc".
    static QString descMarkup(const QString &desc);

    QString supportAddress() const;
    void ShowStorage();
    void ChangeStorage();
    void ConfirmDeleteFiles();
    void ConfirmDeleteCourse();

protected:
    bool event(QEvent *event) override;

private:
    void addProgress(QVBoxLayout *column);

    CourseHost *m_host;
    QLabel *m_percent = nullptr;
    QPushButton *m_continue = nullptr;
    QLabel *m_continueLabel = nullptr;
    QByteArray m_continueId;
};
