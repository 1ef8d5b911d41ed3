#pragma once

// Registers the resource tree of the static library corvanta_resources: the icons
// (":/img/…"), the skin (":/skin/icon", ":/skin/logo"), the fonts (":/font/fn.ttf",
// ":/font/fb.ttf", ":/font/ft.ttf") and the translation tables (":/qm/English",
// ":/qm/Farsi", ":/qm/Kurdi", ":/qm/Arabic"). Call once, before the first use; calling
// it again does no harm. It registers only: the fonts still have to be added to the
// font database by whoever starts the program.
void corvantaInitResources();
