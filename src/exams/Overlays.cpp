#include "exams/Overlays.h"

#include "exams/MExam.h"
#include "exams/MText.h"
#include "player/WHead.h"
#include "player/WMain.h"

Overlays installOverlays(WMain *main)
{
    Overlays overlays;
    overlays.exam = new MExam(main);
    overlays.text = new MText(main);
    main->setOverlay(WMain::Exam, overlays.exam);
    // The title bar floats over the exam's top, the side-bar toggle over its bottom.
    overlays.exam->setFloatingBars(WHead::barHeight, WMain::toggleRoom);
    main->setOverlay(WMain::Text, overlays.text);
    QObject::connect(main, &WMain::examFolder, overlays.exam, &MExam::Folder);
    QObject::connect(main, &WMain::examRequested, overlays.exam, &MExam::ShowItem);
    QObject::connect(main, &WMain::textRequested, overlays.text, &MText::ShowItem);
    return overlays;
}
