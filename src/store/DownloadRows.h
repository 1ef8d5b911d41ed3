// The download queue's entries in the store's `downloads` table, so that they survive a
// restart. The unique index on (lid, cid, mid, low) keeps one entry per file: inserting a
// file that is queued already fails. User-interface thread only.
#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QVector>

struct DownloadRow {
    int id = -1;
    QByteArray lid, cid, mid; // course key and the media item's identifier, 12 bytes each
    int low = 0;              // 1 = the low-complexity variant
    qint64 size = 0;          // bytes of that variant
    QString name;             // the item's name, for the page
};

class DownloadRows
{
public:
    // Every entry in the order they were added. Empty with `error` set when the read fails.
    static QVector<DownloadRow> all(QSqlError *error = nullptr);
    // The new entry's id, or -1 when the insert failed (notably: already queued). `row.id`
    // is not used.
    static int insert(const DownloadRow &row);
    // Unchecked; removing a row that is gone already does nothing.
    static void remove(int id);
};
