#include "exams/Overlays.h"

#include "exams/MExam.h"
#include "exams/MText.h"
#include "player/WMain.h"

Overlays installOverlays(WMain *main)
{
    Overlays overlays;
    overlays.exam = new MExam(main);
    overlays.text = new MText(main);
    main->setOverlay(WMain::Exam, overlays.exam);
    main->setOverlay(WMain::Text, overlays.text);
    QObject::connect(main, &WMain::examFolder, overlays.exam, &MExam::Folder);
    QObject::connect(main, &WMain::examRequested, overlays.exam, &MExam::ShowItem);
    QObject::connect(main, &WMain::textRequested, overlays.text, &MText::ShowItem);
    return overlays;
}
