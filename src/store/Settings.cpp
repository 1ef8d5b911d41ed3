#include "store/Settings.h"

#include <QtGlobal>

namespace {

enum class Kind { Flag, Int, Text };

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
};

} // namespace

Settings &Settings::get()
{
    static Settings record;
    return record;
}

bool Settings::assign(const QString &key, const QByteArray &value)
{
    for (const Field &field : fields) {
        if (key != QLatin1String(field.key))
            continue;
        switch (field.kind) {
        case Kind::Flag:
            // Stored as an integer; anything that is not a non-zero number is off.
            this->*field.flag = value.trimmed().toLongLong() != 0;
            break;
        case Kind::Int:
            this->*field.number = value.trimmed().toInt();
            break;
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
    return host + (QLatin1Char('/') + language).left(3).toLower();
}
