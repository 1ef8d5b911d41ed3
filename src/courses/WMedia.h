// A media row ("vid", "aud"): the item record the decoder plays, with its menu for the
// download list and for deleting the item's files.
#pragma once

#include "courses/WContent.h"
#include "engine/MediaItem.h"

class QLabel;
class QMenu;
class SCourse;

class WMedia : public WContent, public MediaItem
{
    Q_OBJECT
public:
    WMedia(int number, const QJsonObject &element, WSegment *segment, WExam *gate, const QString &folder,
           SCourse *page, CourseHost *host);

    QString folder;          // the course's storage folder
    SCourse *page = nullptr; // the page that owns the row

    bool audio() const { return !video; }
    // The variant in use: the low-complexity file when `vlow` is on and the item has one.
    bool useLow() const;
    QString filePath(bool low) const;
    // Byte length of the local file of that variant; 0 when it does not exist.
    qint64 localSize(bool low) const;

    // The small mark beside the icon that tells a complete file checked against its SHA-256;
    // hidden while unchecked. Complete files not checked in this run are hashed off the
    // user-interface thread, and the mark shows once they match.
    QLabel *verifiedMark() const { return m_verified; }
    static constexpr int verifiedDisc = 14; // the mark's diameter in pixels
    void refreshVerified();

    // The check after the title once the lesson is done, the icon of a complete local file
    // of the variant in use, and the thin line under the row: how much of the lesson was
    // watched (full once done), in the reading direction.
    QLabel *doneMark() const { return m_done; }
    QLabel *downloadedMark() const { return m_downloaded; }
    double watchedShare() const { return m_share; }
    static constexpr int lineHeight = 2;
    void refreshMarks() override;

    // The menu's rows for the current state of the files; the caller owns the menu.
    // Its actions carry the keys "download" and "delete" as their data.
    QMenu *BuildMenu();
    virtual void Menu(const QPoint &pos);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_verified = nullptr;
    QLabel *m_done = nullptr;
    QLabel *m_downloaded = nullptr;
    double m_share = 0;
};
