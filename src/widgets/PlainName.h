// A name from a course document that may only name a file directly inside a known folder:
// no separators, no parent or current folder, no drive prefix, no NUL.
#pragma once

#include <QString>

inline bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // "C:name" is relative to a drive's current folder on Windows.
    return !(name.size() >= 2 && name.at(1) == QLatin1Char(':'));
}
