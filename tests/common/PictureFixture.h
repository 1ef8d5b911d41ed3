// A course folder with pictures and traps, for tests of everything that shows pictures of
// course text. Layout under a fresh temporary folder R:
//   R/course/data/ok.png       green picture (what may be shown)
//   R/course/data/inlink.png   link to ok.png (inside the folder: may be shown)
//   R/course/data/link.png     link to R/outside/secret.png
//   R/course/data/dangling.png link to nothing
//   R/course/data/pipe.png     a named pipe (opening it for reading would never return)
//   R/course/data/huge.png     ok.png followed by padding past the size bound
//   R/course/data/wide.png     a valid picture wider than the side bound
//   R/course/data/many.png     a valid picture with more pixels than allowed
//   R/course/data/drawing.svg  a vector drawing that would name R/outside/secret.png
//   R/course/data/sub/ok.png   green, but in a sub-folder
//   R/course/secret.png        magenta, in the storage folder but not in the picture folder
//   R/outside/secret.png       magenta, outside the course
//   R/outside/evil.css         a style sheet that would turn text magenta
// Addresses are written with "@R" for R; the test works inside R/course/data so that a
// relative path that got through would find a real file.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PictureFixture
{
public:
    static constexpr QRgb allowed = 0xff00ff00;   // green of ok.png
    static constexpr QRgb forbidden = 0xffff00ff; // magenta of every secret

    // Builds the layout; false (with `error()` saying why) when it could not.
    bool create();
    QString error() const { return m_error; }

    QString root() const { return m_dir.path(); }
    QString course() const { return root() + QStringLiteral("/course"); }
    QString pictures() const { return course() + QStringLiteral("/data"); }

    // "@R" replaced by the root folder.
    QString address(const QString &pattern) const;
    // Picture addresses that must show nothing, and touch nothing outside the course.
    static QStringList hostile();
    // Every hostile address as one <img> after another, and one markup with all of them.
    QString hostileImages() const;

    // Paths no open may reach (for FileWatch::forbid): everything outside the picture
    // folder, the pipe, the file past the size bound and the sub-folder.
    QStringList unopenable() const;
    // The first access since FileWatch::start() that reached what course text must never
    // reach (any look at a path outside the course, any open of a trap), or "".
    QString trespass() const;

    static int count(const QImage &image, QRgb colour);

private:
    QTemporaryDir m_dir;
    QString m_error;
};
