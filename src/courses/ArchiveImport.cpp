/*
 * Plans where an archived course is unpacked, then hands the work to CourseArchive and
 * CourseImport. A plan carries the absolute archive path, the ids and the target folder, so
 * unpack() needs no store access. importPath() chains the steps and stops at the first failure.
 */
#include "courses/ArchiveImport.h"

#include <QDir>
#include <QFileInfo>

#include "store/CourseRows.h"
#include "store/Store.h"

QString ArchiveImport::libraryFolder(const QByteArray &lid, const QByteArray &cid)
{
    // Hex keeps raw id bytes usable as a folder name: the bytes 0A FF become "0aff".
    return QDir(Store::folder()).filePath(QStringLiteral("courses/%1-%2")
                                              .arg(QString::fromLatin1(lid.toHex()), QString::fromLatin1(cid.toHex())));
}

ArchiveImport::Plan ArchiveImport::plan(const QString &archive, const CourseArchive::Limits &limits)
{
    Plan plan;
    plan.archive = QFileInfo(archive).absoluteFilePath();
    CourseArchive::Listing listing;
    if (!CourseArchive::inspect(archive, &listing, &plan.error, limits))
        return plan;
    CourseImport::Package package;
    if (!CourseImport::parsePackage(listing.document, archive, package, plan.error))
        return plan;
    plan.lid = package.lid;
    plan.cid = package.cid;

    CourseRow row;
    const bool known = CourseRows::read(plan.lid, plan.cid, &row, &plan.sqlError);
    // Checked apart from the return value, so that a failed read is not taken for a course the
    // library lacks.
    if (plan.sqlError.isValid()) {
        plan.error = tr("The library could not be read: %1").arg(plan.sqlError.text());
        return plan;
    }
    // A course the library has keeps its folder and gets the archive's files there.
    plan.folder = known && !row.path.isEmpty() ? row.path : libraryFolder(plan.lid, plan.cid);
    // Set last, so each early return above leaves a plan with ok false.
    plan.ok = true;
    return plan;
}

bool ArchiveImport::unpack(const Plan &plan, QString *error, const std::atomic<bool> *cancel,
                           const CourseArchive::Limits &limits)
{
    return CourseArchive::extract(plan.archive, plan.folder, error, cancel, limits);
}

CourseImport::Result ArchiveImport::importPath(const QString &path)
{
    // Whatever is not an existing file, a missing path included, goes to the folder import, which
    // reports on it.
    if (!CourseArchive::isArchive(path))
        return CourseImport::import(path);
    CourseImport::Result result;
    const Plan planned = plan(path);
    if (!planned.ok) {
        result.error = planned.error;
        result.sqlError = planned.sqlError;
        return result;
    }
    if (!unpack(planned, &result.error))
        return result;
    // Imports the unpacked folder, so the course's stored path is not the archive's.
    return CourseImport::import(planned.folder);
}
