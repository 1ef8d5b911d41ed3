// The exam and text overlays in the media area: made once, handed to WMain (which owns,
// stacks and sizes them from then on) and connected to what WMain passes on. The program
// and the tests place them through this one function; with a host, the exam overlay's start
// check, its results and the ends of its attempts go to it.
#pragma once

class ExamHost;
class MExam;
class MText;
class WMain;

struct Overlays {
    MExam *exam = nullptr;
    MText *text = nullptr;
};

// After WMain::build. `host` must outlive the overlays; without one an online exam cannot
// start (its check fails as a network error) and results go nowhere but MExam::ExamDone.
Overlays installOverlays(WMain *main, ExamHost *host = nullptr);
