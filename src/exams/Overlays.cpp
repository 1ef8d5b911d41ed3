/*
 * Creates the two overlays as children of WMain, gives each its slot there and wires WMain's
 * signals to them. With a host, the exam overlay's start check and its end-of-exam signals are
 * forwarded to that host as well.
 */
#include "exams/Overlays.h"

#include "exams/ExamHost.h"
#include "exams/MExam.h"
#include "exams/MText.h"
#include "player/WHead.h"
#include "player/WMain.h"

Overlays installOverlays(WMain *main, ExamHost *host)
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
    if (host) {
        MExam *exam = overlays.exam;
        exam->setStartCheck([host, exam](const QByteArray &payload, MExam::CheckDone done) {
            host->StartCheck(payload, exam, std::move(done));
        });
        // The exam is the context object of both connections, so they end with it; the bare host
        // pointer in the lambdas isn't tracked.
        QObject::connect(exam, &MExam::ExamDone, exam,
                         [host](WExam *row, const QByteArray &message) { host->ExamDone(row, message); });
        QObject::connect(exam, &MExam::AttemptEnded, exam, [host](WExam *row) { host->AttemptEnded(row); });
    }
    return overlays;
}
