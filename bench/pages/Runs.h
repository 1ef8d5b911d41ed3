// The measured runs of the page benchmark. Each runs in a process of its own, started by the
// driver (pages_bench.cpp), the whole program started as main() starts it, and prints one
// JSON object of figures on its last line of output.
//
//   start STORE        program start to the first card (or the empty library's notice) drawn
//   search STORE       narrowing the library's search, clearing its text, its close button
//   open STORE N       a click on the one course of N items to its page drawn; then the
//                      first segment opened, a search in the course and its clearing
//   page STORE N [flat]  the course page alone built from a generated document of N items
//                      (past the import's bound on items), handed to the side bar; with
//                      flat, none of them in a segment
#pragma once

namespace Runs {

int run(int argc, char **argv);

// Resident set of this process in KiB (VmRSS).
long residentKiB(long pid = 0);

} // namespace Runs
