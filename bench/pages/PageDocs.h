// Generated course documents for the page benchmark: a course of any number of items in
// segments of 25 (lessons, audio, texts, a gating exam closing every segment, descriptions
// with markup on two rows in three), and libraries of small courses with rich descriptions.
// The same seed gives the same documents.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace PageDocs {

// The data document of a course with `items` rows (segments not counted); with `flat`, the
// same rows stand outside any segment.
QJsonArray course(int items, bool flat = false);
// The info document of course number `index` of a library.
QJsonObject info(int index, int items);
// 12 key bytes for a course of a library.
QByteArray key(int index, char salt);

// Writes a package (course.json) into `folder`; false when it cannot be written.
bool writePackage(const QString &folder, int index, const QJsonObject &info, const QJsonArray &data);

} // namespace PageDocs
