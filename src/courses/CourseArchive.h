// Course packages as one file: the package folder zipped, named NAME.corvanta. The files may
// sit at the top of the archive or inside one folder (a folder zipped by hand).
//
// An archive comes from outside, so unpacking one never writes outside the folder it is
// unpacked into: inspect() looks at every entry before anything is written and refuses
// absolute names, names that climb out with "..", links, device files and other special
// entries, a name given twice, and more entries or bytes than a course package has.
// extract() checks every entry again as it writes.
//
// Any thread: nothing here touches the store or a widget.
#pragma once

#include "courses/DocLimits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>

// Bounds of a sane course package; tests pass smaller ones.
struct CourseArchiveLimits {
    int entries = 100000;
    qint64 bytes = qint64(64) << 30; // unpacked, all files together
    qint64 document = Doc::maxDocumentBytes; // course.json
};

class CourseArchive
{
    Q_DECLARE_TR_FUNCTIONS(CourseArchive)

public:
    static constexpr char suffix[] = ".corvanta";
    using Limits = CourseArchiveLimits;

    struct Listing {
        QByteArray document; // course.json
        QString root;        // "" or the one folder holding the package, with its "/"
        int files = 0;
        qint64 bytes = 0;    // unpacked size of the files
    };

    // A path the player and the import tool take for an archive rather than a folder.
    static bool isArchive(const QString &path);

    // Reads every entry's header and course.json, writing nothing. False with a translated
    // message naming the archive and the entry.
    static bool inspect(const QString &archive, Listing *listing, QString *error, const Limits &limits = {});

    // Unpacks the package into `folder` (made when missing) through a private folder inside
    // it, then moves each file into place. A file that `folder` already has is kept (it may be
    // a lesson the player has open), except course.json, which the archive's replaces. On
    // failure, or when `cancel` becomes true, nothing of the archive stays behind.
    static bool extract(const QString &archive, const QString &folder, QString *error,
                        const std::atomic<bool> *cancel = nullptr, const Limits &limits = {});

    // Writes the package folder `folder` as an archive (course.json first, media stored as
    // they are). The publisher's tool; its messages are not translated.
    static bool write(const QString &folder, const QString &archive, QString *error);
};
