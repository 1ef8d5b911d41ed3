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

    // The menu's rows; the caller owns the menu. Actions carry the keys "support", "show",
    // "change", "files" and "course" as their data.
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
    CourseHost *m_host;
};
