// What the shared widgets need to know of the running interface: its direction and the
// help site's address. Start-up sets both once, after the translation table is installed,
// from the same values it gives the settings record for the pages.
//
// User-interface thread only. Tests may set the fields directly; a widget reads them when
// it is made (the direction) or used (the help address).
#pragma once

#include <QString>

struct UiContext {
    bool ltr = true;  // the interface runs left to right: the side bar and back arrows follow
    QString helpBase; // help host + "/" + two-letter language, as Settings::makeHelpBase makes it

    // The run's one context.
    static UiContext &get();
};
