// A rich-text document for text that comes from a course: its pictures are read only from
// the course's picture folder, through PictureFile, and nothing else is ever loaded.
//
// Addresses a document may use for a picture: a plain file name ("a.png"), or the picture
// folder's own absolute path joined with a plain name (text pages have their "/img" turned
// into that path). Every other address (file: and other schemes, absolute or relative paths,
// web addresses) draws nothing and reaches neither the file system nor the network; style
// sheets and pages named by the markup are not loaded either. Toolkit text widgets would
// otherwise open any path named in the markup, and draw a placeholder where it failed.
//
// Each content gets a budget: at most maxPictures different pictures and maxPixels pixels
// in all; call forgetPictures() whenever the document gets new content. User-interface
// thread only.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QTextDocument>
#include <QVariant>

class QUrl;

class RichText : public QTextDocument
{
    Q_OBJECT
public:
    static constexpr int maxPictures = 64;
    static constexpr qint64 maxPixels = 100 * 1000 * 1000;

    explicit RichText(QObject *parent = nullptr);

    // The folder pictures come from; empty (the default) shows none.
    void setPictureFolder(const QString &folder);
    QString pictureFolder() const { return m_folder; }

    // The file name inside the picture folder that `address` stands for, or "" when the
    // address may not be shown.
    QString pictureName(const QUrl &address) const;

    // Drops the pictures read so far and starts a new budget.
    void forgetPictures();
    // The budget's bounds; maxPictures and maxPixels unless a test asks for others.
    void setBudget(int pictures, qint64 pixels);
    // Different pictures asked for since the last forgetPictures (read, refused or missing).
    int picturesAsked() const { return m_asked.size(); }
    // Whether a picture it asked for was missing the last time it was looked for: the
    // document's size may still change when its fetch ends.
    bool waitsForPictures() const { return !m_missing.isEmpty(); }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_folder;
    QHash<QString, QVariant> m_pictures; // read (a picture) or refused (an empty value)
    QSet<QString> m_asked;
    QSet<QString> m_missing;
    qint64 m_pixels = 0;
    int m_maxPictures = maxPictures;
    qint64 m_maxPixels = maxPixels;
};
