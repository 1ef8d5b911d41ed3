// The settings record: one object for the run, loaded from the `configs` table and
// changed in place. Field names are the `configs` keys.
#pragma once

#include <QByteArray>
#include <QString>

struct Settings {
    // Stored in `configs`. The user-interface thread writes them; other threads only
    // read the few they are handed at the start of an operation.
    QString plang;                            // interface language; empty = ask at start-up
    bool ppause = false;                      // pause while the window is inactive
    bool pcont = true;                        // resume media items from the stored position
    int prate = 5;                            // speed step; speed = (prate + 5) / 10
    bool pratea = false;                      // the speed warning was acknowledged
    int pgain = 50;                           // volume in percent
    int pcache = 2;                           // MiB of read-ahead, 1..100
    int dlfrom = -1;                          // download window start hour; -1 = off
    int dltill = 0;                           // download window end hour
    bool vlow = false;                        // prefer the low-complexity variant
    bool vgpu = false;                        // OpenGL surface instead of the raster one
    int vquality = 1;                         // scaling: 1 bicubic, 2 bilinear, 3 neighbor
    QString adevice = QStringLiteral("Default Output Device");
    int arate = 0;                            // output sample rate; 0 = device's preferred
    QString asample = QStringLiteral("Auto"); // "Auto", "Float", "Int16", "Int32", "UInt8"
    int amono = 0;                            // non-zero = mix to one channel
    int aamp = 0;                             // volume factor is multiplied by aamp + 1
    bool pnext = true;                        // a lesson that ends goes on to the next item
    // The main window as the learner left it.
    QString wrect;                            // "x,y,width,height" of the normal window; empty = none yet
    bool wmax = false;                        // maximised
    bool wpin = false;                        // pinned above other windows
    bool wside = true;                        // the side bar shown

    // Not stored; set once at start-up after the translation table is installed (the shared
    // widgets are given the same two in UiContext).
    bool ltr = true;                          // the interface runs left to right
    QString helpBase;                         // help host + "/" + two-letter language

    // The run's one record. Tests may set fields directly.
    static Settings &get();

    // Sets the field named by `key` from its stored text (flags and integers as decimal
    // text, strings as UTF-8); a flag or integer that is no decimal number takes its
    // default. Returns false, changing nothing, for an unknown key.
    bool assign(const QString &key, const QByteArray &value);

    // Keeps the values that other parts index with inside their ranges.
    void clamp();

    // Help host followed by "/" and the first two letters of the language, lower case:
    // ("help.example", "English") -> "help.example/en".
    static QString makeHelpBase(const QString &host, const QString &language);
};
