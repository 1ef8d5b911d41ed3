/*
 * Reads, unpacks and writes course packages as zip files through libarchive. inspect() walks the
 * entries, applies the limits and finds course.json along with the root prefix that the package's
 * names share. extract() runs inspect() first, then reads the archive a second time into a staging
 * folder and moves the results into place, using that prefix to strip the names. Both passes put
 * each entry through checkEntry(), so they agree on names and on what is refused. write() goes the
 * other way, from a folder to an archive that gets its final name only when complete.
 */
#include "courses/CourseArchive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <vector>

constexpr char CourseArchive::suffix[];

namespace {

constexpr char document[] = "course.json";
// Serves as libarchive's read block and as the copy buffer of extract() and write().
constexpr int blockBytes = 256 * 1024;

// These deleters let each early return release the libarchive object, whose C interface has no
// destructors.
struct ReadFree { void operator()(archive *a) const { archive_read_free(a); } };
using Reader = std::unique_ptr<archive, ReadFree>;
struct WriteFree { void operator()(archive *a) const { archive_write_free(a); } };
using Writer = std::unique_ptr<archive, WriteFree>;
struct EntryFree { void operator()(archive_entry *e) const { archive_entry_free(e); } };
using Entry = std::unique_ptr<archive_entry, EntryFree>;

QString libraryError(archive *a)
{
    // libarchive gives null when it has recorded no error; the text belongs to the archive, so it
    // is copied before the archive can be freed.
    const char *text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QString();
}

// Zip only, read through its central directory: the one index of the archive, which a
// different name in an entry's own header cannot contradict.
Reader openReader(const QString &path, QString *error)
{
    Reader reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), blockBytes) != ARCHIVE_OK) {
        *error = CourseArchive::tr("%1 cannot be read as a course archive: %2").arg(path, libraryError(reader.get()));
        return nullptr;
    }
    return reader;
}

// One entry as the package will hold it. `relative` is its name inside the archive without
// "." parts, empty slashes or a trailing slash; empty for the archive's own top.
struct Checked {
    QString relative;
    bool folder = false;
    qint64 size = 0; // files: the size the archive declares, 0 when it declares none
};

bool checkEntry(archive_entry *entry, const QString &path, Checked *checked, QString *error)
{
    // The UTF-8 form is null when the name cannot be converted; the raw bytes are then read in the
    // local encoding.
    const char *utf8 = archive_entry_pathname_utf8(entry);
    const char *raw = archive_entry_pathname(entry);
    const QString name = utf8 ? QString::fromUtf8(utf8) : raw ? QString::fromLocal8Bit(raw) : QString();
    if (name.isEmpty()) {
        *error = CourseArchive::tr("%1 holds an entry without a name.").arg(path);
        return false;
    }
    if (name.startsWith(QLatin1Char('/'))) {
        *error = CourseArchive::tr("%1 holds an entry with an absolute name (%2); the files of a course archive stay "
                                   "inside its package.")
                     .arg(path, name);
        return false;
    }
    // Rebuilds the name from its parts, so that different spellings compare equal:
    // "pkg/./media//a.mp4" becomes "pkg/media/a.mp4". A ".." part is refused rather than resolved,
    // even where it would stay inside the package.
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))  {
            *error = CourseArchive::tr("%1 holds an entry that leads out of its package (%2).").arg(path, name);
            return false;
        }
        if (part != QLatin1String("."))
            parts.append(part);
    }
    const auto type = archive_entry_filetype(entry);
    // A hard link is marked by its link target and not by the file type, so it needs its own test
    // beside the one for symbolic links.
    if (archive_entry_hardlink(entry) || type == AE_IFLNK) {
        *error = CourseArchive::tr("%1 holds a link (%2); a course archive holds files and folders only.").arg(path, name);
        return false;
    }
    if (type != AE_IFREG && type != AE_IFDIR) {
        *error = CourseArchive::tr("%1 holds a device or another special file (%2); a course archive holds files and "
                                   "folders only.")
                     .arg(path, name);
        return false;
    }
    checked->relative = parts.join(QLatin1Char('/'));
    checked->folder = type == AE_IFDIR;
    // A negative size counts as 0, which keeps it from lowering the running total in inspect().
    checked->size = !checked->folder && archive_entry_size_is_set(entry) ? qMax<qint64>(0, archive_entry_size(entry)) : 0;
    // A folder named "." or "./" is the archive's own top and passes with an empty name; a file
    // cannot have such a name.
    if (checked->relative.isEmpty() && !checked->folder) {
        *error = CourseArchive::tr("%1 holds an entry without a name.").arg(path);
        return false;
    }
    return true;
}

QString tooLarge(const QString &path, const CourseArchive::Limits &limits)
{
    return CourseArchive::tr("%1 unpacks to more than %2 MB, more than a course package holds.")
        .arg(path)
        .arg(limits.bytes / (1024 * 1024));
}

// The entry's data, up to `limit` bytes; false when it is longer or cannot be read.
bool readAll(archive *a, qint64 limit, QByteArray *data, QString *problem)
{
    // The limit is tested before each append, so data never grows past it, whatever size the entry
    // declares. Exactly limit bytes are accepted; one more fails.
    char block[16384];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, block, sizeof block);
        if (n == 0)
            return true;
        if (n < 0) {
            *problem = libraryError(a);
            return false;
        }
        // An empty problem tells the caller that the limit was hit, as opposed to a read error
        // with a message.
        if (data->size() + n > limit) {
            *problem = QString();
            return false;
        }
        data->append(block, int(n));
    }
}

} // namespace

// Looks only at whether the path is an existing non-folder; the name's ending and the content play
// no part. A file that is no zip fails later, in inspect().
bool CourseArchive::isArchive(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool CourseArchive::inspect(const QString &path, Listing *listing, QString *error, const Limits &limits)
{
    *listing = Listing();
    const Reader reader = openReader(path, error);
    if (!reader)
        return false;
    // Holds the cleaned names, so "a" and "./a" count as the same entry.
    QSet<QString> seen;
    int entries = 0;
    QString top;            // first part of every name, while they share one
    bool oneTop = true;
    bool haveTopDocument = false, haveRootDocument = false;
    QByteArray topDocument, rootDocument;

    archive_entry *entry = nullptr;
    int status;
    // A warning still delivers a usable entry, so the walk goes on. Any other status ends it, and
    // the test after the loop tells the normal end from an error.
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        Checked checked;
        if (!checkEntry(entry, path, &checked, error))
            return false;
        if (checked.relative.isEmpty())
            continue;
        if (seen.contains(checked.relative)) {
            *error = tr("%1 holds %2 twice.").arg(path, checked.relative);
            return false;
        }
        seen.insert(checked.relative);
        // Folders count towards this limit as well; files and bytes below count files only.
        if (++entries > limits.entries) {
            *error = tr("%1 holds more than %2 entries, more than a course package has.").arg(path).arg(limits.entries);
            return false;
        }
        // Finds out whether everything lies under one folder. "pkg/course.json" and "pkg/a.mp4"
        // share "pkg"; a further "readme.txt" clears oneTop for good.
        const QString first = checked.relative.section(QLatin1Char('/'), 0, 0);
        if (top.isNull())
            top = first;
        else if (first != top)
            oneTop = false;
        if (checked.folder)
            continue;

        ++listing->files;
        // Adds declared sizes, and a file that declares none adds 0. extract() therefore also
        // counts the bytes it really reads.
        listing->bytes += checked.size;
        if (listing->bytes > limits.bytes) {
            *error = tooLarge(path, limits);
            return false;
        }
        const bool isRoot = checked.relative == QLatin1String(document);
        // At this point oneTop speaks only for the entries so far, so a document found here is
        // provisional until the whole archive has been walked. Its data must be read now, because
        // the reader only moves forward.
        const bool isTop = oneTop && checked.relative == top + QLatin1Char('/') + QLatin1String(document);
        if (isRoot || isTop) {
            QByteArray data;
            QString problem;
            if (!readAll(reader.get(), limits.document, &data, &problem)) {
                *error = problem.isEmpty()
                             ? tr("The course.json of %1 is too large to be a course description.").arg(path)
                             : tr("%1 cannot be read as a course archive: %2").arg(path, problem);
                return false;
            }
            (isRoot ? rootDocument : topDocument) = data;
            (isRoot ? haveRootDocument : haveTopDocument) = true;
        }
    }
    if (status != ARCHIVE_EOF) {
        *error = tr("%1 cannot be read as a course archive: %2").arg(path, libraryError(reader.get()));
        return false;
    }
    // A course.json at the very top wins over one in a folder and leaves root empty. The folder's
    // document counts only if no later entry fell outside that folder.
    if (haveRootDocument) {
        listing->document = rootDocument;
    } else if (oneTop && haveTopDocument) {
        listing->document = topDocument;
        // Kept with its slash, so that a prefix test for "pkg/" does not match "pkg2/a.mp4".
        listing->root = top + QLatin1Char('/');
    } else {
        *error = tr("%1 holds no course.json, so it is not a course package.").arg(path);
        return false;
    }
    return true;
}

bool CourseArchive::extract(const QString &path, const QString &folder, QString *error,
                            const std::atomic<bool> *cancel, const Limits &limits)
{
    // Refuses a bad archive before anything is written, and supplies the root prefix and the space
    // needed.
    Listing listing;
    if (!inspect(path, &listing, error, limits))
        return false;

    // Has to be asked before mkpath() below; it decides whether a failure may delete the whole
    // folder or just what was added to it.
    const bool made = !QFileInfo::exists(folder);
    std::vector<QString> moved, madeFolders;
    // Whatever fails leaves nothing of the archive behind.
    const auto fail = [&](const QString &problem) {
        // Holds only files whose names were free in the folder before.
        for (const QString &file : moved)
            QFile::remove(file);
        // Backwards, because a parent is recorded before its subfolders and rmdir() removes only
        // empty folders.
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it)
            QDir().rmdir(*it);
        if (made)
            QDir(folder).removeRecursively();
        *error = tr("%1 could not be unpacked into %2: %3").arg(path, folder, problem);
        return false;
    };
    if (!QDir().mkpath(folder))
        return fail(tr("the folder %1 cannot be made").arg(folder));
    // Compares free space with the declared sizes. The message rounds the need up: 10,000,000
    // bytes shifted by 20 gives 9, shown as 10 MB.
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < listing.bytes)
        return fail(tr("%1 MB are needed and %2 MB are free").arg((listing.bytes >> 20) + 1).arg(storage.bytesAvailable() >> 20));

    {
        // The files go into a private folder first, and move into place only once all are there.
        QTemporaryDir staging(QDir(folder).filePath(QStringLiteral(".unpacking-XXXXXX")));
        if (!staging.isValid())
            return fail(staging.errorString());
        QString problem;
        const Reader reader = openReader(path, &problem);
        if (!reader)
            return fail(problem);
        QSet<QString> seen;
        qint64 total = 0;
        std::vector<char> block(blockBytes);
        archive_entry *entry = nullptr;
        int status;
        while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
            // Checked again: the file may have changed since it was inspected.
            Checked checked;
            if (!checkEntry(entry, path, &checked, &problem))
                return fail(problem);
            // Skips the archive's top and the package's own folder: with root "pkg/", the entry
            // "pkg" plus a slash matches. With an empty root the second test matches nothing.
            if (checked.relative.isEmpty() || checked.relative + QLatin1Char('/') == listing.root)
                continue;
            // inspect() has already refused duplicates and settled the prefix, so either case
            // means a different archive than the one inspected.
            if (!checked.relative.startsWith(listing.root) || seen.contains(checked.relative))
                return fail(tr("the archive changed while it was unpacked"));
            seen.insert(checked.relative);
            const QString target = QDir(staging.path()).filePath(checked.relative.mid(listing.root.size()));
            if (checked.folder) {
                if (!QDir().mkpath(target))
                    return fail(tr("the folder %1 cannot be made").arg(target));
                continue;
            }
            // A zip need not list a folder before the files in it, or at all.
            if (!QDir().mkpath(QFileInfo(target).path()))
                return fail(tr("the folder %1 cannot be made").arg(QFileInfo(target).path()));
            QFile out(target);
            // NewOnly fails on an existing file, so two names that the file system treats as one,
            // such as "A.txt" and "a.txt" where case is ignored, stop the unpacking instead of
            // overwriting.
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return fail(out.errorString());
            qint64 written = 0;
            for (;;) {
                // Asked before each block, so a stop takes effect within 256 KB even in a large
                // file. A null cancel means it cannot be stopped.
                if (cancel && cancel->load())
                    return fail(tr("unpacking was stopped"));
                const la_ssize_t n = archive_read_data(reader.get(), block.data(), block.size());
                if (n == 0)
                    break;
                if (n < 0)
                    return fail(libraryError(reader.get()));
                // written is held against this entry's declared size, total against the limit for
                // the package. An entry that declares no size has checked.size 0 and is bound by
                // total alone.
                written += n;
                total += n;
                // The archive's own sizes bound what it may write.
                if ((checked.size > 0 && written > checked.size) || total > limits.bytes)
                    return fail(tooLarge(path, limits));
                if (out.write(block.data(), n) != n)
                    return fail(out.errorString());
            }
            // QFile buffers writes, so a full disk may show only here.
            if (!out.flush())
                return fail(out.errorString());
            out.close();
        }
        if (status != ARCHIVE_EOF)
            return fail(libraryError(reader.get()));

        const QDir from(staging.path());
        // Empty folders of the package too, as the folder itself would have them.
        QDirIterator folders(staging.path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (folders.hasNext()) {
            const QString target = QDir(folder).filePath(from.relativeFilePath(folders.next()));
            // Folders that were there before are not recorded, so a rollback leaves them alone.
            if (QFileInfo::exists(target))
                continue;
            madeFolders.push_back(target);
            if (!QDir().mkpath(target))
                return fail(tr("the folder %1 cannot be made").arg(target));
        }
        QDirIterator files(staging.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            const QString relative = from.relativeFilePath(source);
            const QString target = QDir(folder).filePath(relative);
            if (!QDir().mkpath(QFileInfo(target).path()))
                return fail(tr("the folder %1 cannot be made").arg(QFileInfo(target).path()));
            // Only the course.json at the package's top is replaced, bringing the new description;
            // a media/course.json is treated like other files, and those keep the copy already in
            // the folder.
            const bool replace = relative == QLatin1String(document);
            // exists() follows links and is false for one whose target is gone, so the link itself
            // is asked for too. Removing it takes away the link and not what it points to.
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
                if (!replace)
                    continue;
                if (!QFile::remove(target))
                    return fail(tr("%1 cannot be replaced").arg(target));
            }
            // QFile::rename() does not overwrite, which is why an old course.json had to be
            // removed first.
            if (!QFile::rename(source, target))
                return fail(tr("%1 cannot be moved into place").arg(target));
            if (!replace)
                moved.push_back(target);
        }
    }
    return true;
}

bool CourseArchive::write(const QString &folder, const QString &path, QString *error)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !QFileInfo::exists(dir.filePath(QLatin1String(document)))) {
        *error = QStringLiteral("%1 is not a course package (no course.json)").arg(folder);
        return false;
    }
    // The archive grows under this name, so a broken run does not leave a partial file under the
    // final one.
    const QString part = path + QStringLiteral(".part");
    // Absolute forms, to recognise the output among the files found when it is written into the
    // package folder itself.
    const QString outside = QFileInfo(path).absoluteFilePath();
    const QString outsidePart = QFileInfo(part).absoluteFilePath();

    struct Item {
        QString relative;
        QFileInfo info;
    };
    std::vector<Item> items;
    // System makes the walk report broken links and special files, so they are refused below
    // instead of being silently left out.
    QDirIterator all(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QFileInfo info(all.next());
        if (info.absoluteFilePath() == outside || info.absoluteFilePath() == outsidePart)
            continue;
        // The link test is needed because isDir() and isFile() answer for a link's target.
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            *error = QStringLiteral("%1 is a link or a special file, which a course archive cannot hold")
                         .arg(info.filePath());
            return false;
        }
        items.push_back({dir.relativeFilePath(info.filePath()), info});
    }
    // course.json first, so that a reader finds the description at once; then by name.
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        // When exactly one is course.json, that one goes first, even before "a.txt". Otherwise
        // names decide, and a folder precedes its contents because "media" sorts before
        // "media/a.mp4".
        const bool da = a.relative == QLatin1String(document), db = b.relative == QLatin1String(document);
        return da != db ? da : a.relative < b.relative;
    });

    Writer writer(archive_write_new());
    archive *a = writer.get();
    const auto fail = [&](const QString &problem) {
        // Closes the file before it is removed. The problem text is already a copy by then, since
        // a is no longer valid after this reset.
        writer.reset();
        QFile::remove(part);
        *error = QStringLiteral("%1 could not be written: %2").arg(path, problem);
        return false;
    };
    if (archive_write_set_format_zip(a) != ARCHIVE_OK
        || archive_write_open_filename(a, QFile::encodeName(part).constData()) != ARCHIVE_OK)
        return fail(libraryError(a));
    std::vector<char> block(blockBytes);
    for (const Item &item : items) {
        // Media and pictures are compressed already; texts are worth deflating.
        const QString suffix = item.info.suffix().toLower();
        const bool text = suffix == QLatin1String("json") || suffix == QLatin1String("html") || suffix == QLatin1String("txt");
        // Applies to the entries that follow, so it must be set before this item's header is
        // written.
        if ((text ? archive_write_zip_set_compression_deflate(a) : archive_write_zip_set_compression_store(a)) != ARCHIVE_OK)
            return fail(libraryError(a));
        Entry entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), item.relative.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), item.info.isDir() ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry.get(), item.info.isDir() ? 0755 : 0644);
        archive_entry_set_mtime(entry.get(), item.info.lastModified().toSecsSinceEpoch(), 0);
        if (!item.info.isDir())
            archive_entry_set_size(entry.get(), item.info.size());
        if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
            return fail(libraryError(a));
        // A folder consists of its header alone; having its own entry is what preserves an empty
        // one.
        if (item.info.isDir())
            continue;
        QFile in(item.info.filePath());
        if (!in.open(QIODevice::ReadOnly))
            return fail(in.errorString());
        qint64 n;
        // read() gives 0 at the end and a negative number on an error, so the two are told apart
        // after the loop. Writing fewer bytes than were read counts as a failure.
        while ((n = in.read(block.data(), qint64(block.size()))) > 0)
            if (archive_write_data(a, block.data(), size_t(n)) != n)
                return fail(libraryError(a));
        if (n < 0)
            return fail(in.errorString());
    }
    // Closing writes the zip's central directory, without which openReader() could not read the
    // archive. It is called explicitly because the deleter would drop its result.
    if (archive_write_close(a) != ARCHIVE_OK)
        return fail(libraryError(a));
    writer.reset();
    // Clears the way for the rename, which fails on an existing file. The result is ignored, since
    // usually there may be nothing to remove and a file that stays makes the rename fail.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        *error = QStringLiteral("%1 could not be written: the finished archive cannot be moved into place").arg(path);
        return false;
    }
    return true;
}
