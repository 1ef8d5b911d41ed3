// The media side of building a package: packing sources into tavrel files and reading
// the duration the player will see.
#pragma once

#include <QString>

#include <QStringList>

// Packs source into out (and, when lowOut is not empty, the low-complexity variant); what
// the packer changed on the way goes to *notes.
bool packMedia(const QString &source, const QString &out, const QString &lowOut, QString *error,
               QStringList *notes = nullptr);

// Duration of a tavrel file in milliseconds, as the container reader reports it; 0 when unreadable.
qint64 mediaDurationMs(const QString &tavrelFile);
