// Zip files written byte by byte, so that a test can put into a course archive what no
// well-behaved tool writes: names with "..", absolute names, links, device files, a name
// twice. Entries are stored (not compressed) and marked as made on Unix, so the file type
// travels in the entry's mode.
//
//     ZipFixture::write(path, {{"course.json", json}, {"../x", "x"}});
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace ZipFixture {

struct Entry {
    QByteArray name;
    QByteArray data;        // a link's target for links
    unsigned mode = 0100644; // st_mode: file type and permissions
};

// A folder entry ("name/"), a symbolic link, a character or block device and a socket.
Entry folder(const QByteArray &name);
Entry link(const QByteArray &name, const QByteArray &target);
Entry device(const QByteArray &name);
Entry blockDevice(const QByteArray &name);
Entry socket(const QByteArray &name);

// Writes the archive; false when the file cannot be written.
bool write(const QString &path, const QList<Entry> &entries);

} // namespace ZipFixture
