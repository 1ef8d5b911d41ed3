// Downloads that completed, in the store's `finished` table, so that the downloads page lists
// them under "Finished" until the learner clears the list. They are no queue entries: the
// `downloads` table holds only what is still to fetch. User-interface thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

struct FinishedDownload {
    qint64 id = -1;
    QByteArray lid, cid, mid; // course key and the media item's identifier
    int low = 0;              // 1 = the low-complexity variant
    QString name;             // the item's name, as the queue showed it
};

class FinishedDownloads
{
public:
    // Oldest first; empty when the read fails.
    static QVector<FinishedDownload> all();
    // The new row's id, or -1 when storing failed (the entry then shows for this run only).
    static qint64 add(const FinishedDownload &entry);
    // Empties the list; unchecked.
    static void clear();
};
