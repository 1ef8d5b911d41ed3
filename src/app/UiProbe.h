// A look at the running interface from outside, for the test of the installed program.
// With CORVANTA_UI_PROBE=FILE in the environment, once the main window is on the screen the
// program writes FILE: one JSON line for each top-level window (class, title, whether the
// window system shows it) and one for each visible label and button (class, object name,
// text), then closes its windows as a user would. Without the variable it does nothing.
#pragma once

namespace UiProbe {

// Call once the main window exists; returns at once.
void startFromEnvironment();

} // namespace UiProbe
