/*
 * Turns stored key and text pairs into typed fields of the one settings record. The table `fields`
 * ties each key to a member pointer, and assign walks it to find the key, parse the text by kind
 * and write through the pointer. clamp is a separate step for after loading, since assign accepts
 * any number that fits.
 */
#include "store/Settings.h"

#include <QtGlobal>

namespace {

enum class Kind { Flag, Int, Text };

// Only the pointer that `kind` names is set; the other two are null and must not be followed.
struct Field {
    const char *key;
    Kind kind;
    bool Settings::*flag;
    int Settings::*number;
    QString Settings::*text;
};

constexpr Field flag(const char *key, bool Settings::*member) { return {key, Kind::Flag, member, nullptr, nullptr}; }
constexpr Field number(const char *key, int Settings::*member) { return {key, Kind::Int, nullptr, member, nullptr}; }
Field text(const char *key, QString Settings::*member) { return {key, Kind::Text, nullptr, nullptr, member}; }

// A stored field needs a row here: assign knows no other keys and returns false for them.
const Field fields[] = {
    text("plang", &Settings::plang),
    flag("ppause", &Settings::ppause),
    flag("pcont", &Settings::pcont),
    number("prate", &Settings::prate),
    flag("pratea", &Settings::pratea),
    number("pgain", &Settings::pgain),
    number("pcache", &Settings::pcache),
    number("dlfrom", &Settings::dlfrom),
    number("dltill", &Settings::dltill),
    flag("vlow", &Settings::vlow),
    flag("vgpu", &Settings::vgpu),
    number("vquality", &Settings::vquality),
    text("adevice", &Settings::adevice),
    number("arate", &Settings::arate),
    text("asample", &Settings::asample),
    number("amono", &Settings::amono),
    number("aamp", &Settings::aamp),
    flag("pnext", &Settings::pnext),
    text("wrect", &Settings::wrect),
    flag("wmax", &Settings::wmax),
    flag("wpin", &Settings::wpin),
    flag("wside", &Settings::wside),
};

} // namespace

Settings &Settings::get()
{
    static Settings record;
    return record;
}

bool Settings::assign(const QString &key, const QByteArray &value)
{
    // A value that is no number (an empty row, a hand edit) loads as the default: read as
    // 0 it would mean something else, e.g. an empty dlfrom a download window at midnight.
    static const Settings defaults;
    bool ok = false;
    for (const Field &field : fields) {
        if (key != QLatin1String(field.key))
            continue;
        switch (field.kind) {
        case Kind::Flag: {
            // Stored as an integer; any non-zero number is on.
            const qlonglong number = value.trimmed().toLongLong(&ok);
            this->*field.flag = ok ? number != 0 : defaults.*field.flag;
            break;
        }
        case Kind::Int: {
            // Text beyond the range of int, such as "3000000000", also fails to parse and gives
            // the default.
            const int number = value.trimmed().toInt(&ok);
            this->*field.number = ok ? number : defaults.*field.number;
            break;
        }
        case Kind::Text:
            this->*field.text = QString::fromUtf8(value);
            break;
        }
        return true;
    }
    return false;
}

void Settings::clamp()
{
    vquality = qBound(1, vquality, 3);
    pcache = qBound(1, pcache, 100);
}

QString Settings::makeHelpBase(const QString &host, const QString &language)
{
    // For "English", "/English" is cut to "/En" and lowered to "/en"; the host is outside the
    // brackets and keeps its case.
    return host + (QLatin1Char('/') + language).left(3).toLower();
}
