// The exam and text overlays in the media area: made once, handed to WMain (which owns,
// stacks and sizes them from then on) and connected to what WMain passes on. The program
// and the tests place them through this one function; the main window then gives the exam
// overlay its start check and takes its results.
#pragma once

class MExam;
class MText;
class WMain;

struct Overlays {
    MExam *exam = nullptr;
    MText *text = nullptr;
};

// After WMain::build.
Overlays installOverlays(WMain *main);
