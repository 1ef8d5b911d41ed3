// Pictures and metrics shared by the course pages, made once when the main window is built.
#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QString>

#include <functional>

// Type icons "vid", "aud", "exm", "txt", "dls" and the row marks "lock" and "downloaded" at
// 13 x 13, the segment arrows "uw"/"dw" (light) and "ub"/"db" (dark) at 15 x 15. A key that
// is missing gives a null pixmap.
QHash<QString, QPixmap> &iconTable();
void fillIconTable();

// Metrics of "qzfont" at the size whose average character is about 78 pixels wide, so that
// a title elided to W pixels keeps about W / 78 characters whatever the display font.
const QFontMetrics &elideMetrics();
QString elideTitle(const QString &text, int width = 2300);

// U+200E when the interface runs left to right, else U+200F.
QString directionMark();

class QUrl;
// Hands an address to the system (browser, file manager). Tests replace the opener.
bool openExternal(const QUrl &url);
void setExternalOpener(std::function<bool(const QUrl &)> opener);

// Whether a link of course text may leave the program: web addresses and mail only. A
// course is no place to open local files or start programs from.
bool mayLeaveProgram(const QUrl &url);
// Hands a link of course text to the system when it may leave the program.
void openCourseLink(const QUrl &url);
