// The numbers that travel between the program's parts, by name. The values are fixed: the
// outbox keeps message bodies in the store, the home and download servers send and read
// some of these numbers, and the error overlay picks its message, icon and buttons by them.
// Only the names are the program's own.
//
// Header only, enums and constants, nothing included: every folder may include it, the
// engine as well (which includes nothing else of the program but resources).
#pragma once

// What the error overlay shows (MError::Show's kind). The decoder, the stream reader and the
// playback thread end an opening with one of them (Decoder::Error's code); the download queue
// fails an entry with the two fetch codes as well; the course controller and the version
// check raise the others. A kind not listed, below FirstStage, shows the caller's text.
namespace ErrorKind {
enum Kind : int {
    None = 0,              // hides the overlay
    Stopped = 0,           // inside the engine: the stop record, an opening that ends unreported
    NewVersion = 1,        // a newer version of the program exists (the only warning)
    Notice = 2,            // the caller's own text, without buttons
    AudioOutput = 4,       // the sound output failed; code = the audio system's error
    ExamGate = 5,          // the item's gate exam is not passed
    FileOpen = 11,         // opening the media file; code = the file's error number
    FileRead = 12,         // positioning or reading it; code = the file's error number
    FileWrite = 13,        // writing what was downloaded; code = the file's error number
    FileSpace = 14,        // too little room; code = MiB missing, text = the volume's root
    FetchStalled = 15,     // attempts in a row brought no byte of the file
    FetchUnverified = 16,  // the complete file did not match its SHA-256, downloaded twice
    VersionUnsupported = 550, // this version of the program is no longer supported
    // Download servers' own statuses; ServerUnknownFile also when no server holds the file.
    ServerUnknownFile = 580,  // not uploaded, or removed by the publisher
    ServerNeedsUpdate = 581,  // the file needs a newer version of the program
    ServerIncomplete = 582,   // not completely uploaded yet

    // The player's stages, 600 and above: where an opening or the decode loop failed. The
    // code is the media library's error where there is one.
    FirstStage = 600,
    // The container.
    ContainerAlloc = 600,      // the format context, or the packet and frames of the opening
    InputContextAlloc = 601,
    ContainerOpen = 602,
    StreamInfo = 603,
    // The video decoder.
    VideoDecoderFind = 610,
    VideoDecoderAlloc = 611,
    VideoDecoderParams = 612,
    VideoDecoderOpen = 613,
    // The video graph: vin + voin -> vover [-> vscale -> vformat] -> vout.
    VideoGraphAlloc = 614,
    VideoInCreate = 615,
    VideoInInit = 616,
    OverlayInCreate = 617,     // also: no overlay picture to compose
    OverlayInInit = 618,
    OverlayCreate = 619,
    OverlayInit = 620,
    VideoInOverlayLink = 621,
    OverlayInOverlayLink = 622,
    VideoOutCreate = 623,
    VideoOutInit = 624,
    ScaleCreate = 626,
    ScaleInit = 626,
    VideoFormatInit = 627,
    OverlayScaleLink = 628,
    ScaleFormatLink = 629,
    FormatVideoOutLink = 630,
    OverlayVideoOutLink = 631, // the OpenGL surface's graph, without scale and format
    VideoGraphConfig = 632,
    VideoFormatCreate = 716,
    // The audio decoder.
    AudioDecoderFind = 640,
    AudioDecoderAlloc = 641,
    AudioDecoderParams = 642,
    AudioDecoderOpen = 643,
    // The audio graph: ain -> atempo -> avolume -> aformat -> aout.
    AudioGraphAlloc = 644,
    AudioInCreate = 645,
    AudioInInit = 646,
    TempoCreate = 647,
    TempoInit = 648,
    VolumeCreate = 649,
    VolumeInit = 650,
    AudioFormatCreate = 651,
    AudioFormatInit = 652,
    AudioOutCreate = 653,
    AudioOutInit = 654,
    AudioInTempoLink = 655,
    TempoVolumeLink = 656,
    VolumeFormatLink = 657,
    FormatAudioOutLink = 658,
    AudioGraphConfig = 659,
    // Filter commands while an item plays.
    ScaleWidthCommand = 702,
    ScaleHeightCommand = 703,
    TempoCommand = 704,
    VolumeCommand = 705,
    // The decode loop.
    PacketRead = 706,
    OverlayPush = 712,
    FramePush = 713,
};
} // namespace ErrorKind

// Why the download queue's worker ended an entry (SDownloader to SDownloads and the row's
// error icon). Any other HTTP status above 400 from a server is the entry's error as it is.
namespace QueueError {
enum Code : int {
    Interrupted = -1,   // stopped, or the server ended early: taken up again, no icon
    None = 0,
    NoSpace = 1,        // the volume has fewer free bytes than the rest of the file
    FileOpen = 2,       // the local file could not be opened or positioned
    FileWrite = 3,      // a block could not be written completely
    CourseMissing = 4,  // the entry's course has left the library
    Stalled = ErrorKind::FetchStalled,
    Unverified = ErrorKind::FetchUnverified,
    StartOverFailed = 400, // the server refused the request and the file could not be emptied
};
} // namespace QueueError

// Decoder::setPlaying and every Play above it.
namespace PlayRequest {
enum Request : int {
    Toggle = -1,
    Pause = 0,
    Play = 1,
};
} // namespace PlayRequest

// Decoder::seek's flags: the container seeks to the key frame before or after the target.
namespace SeekFlag {
enum Flag : int {
    Nearest = 0,
    Backward = 1,
    Forward = 16,
};
} // namespace SeekFlag

// Decoder::Playing's reports below 0; from 0 on they are seconds.
namespace PlayingReport {
enum Report : int {
    OpeningStarts = -1,
    MediaEnded = -2,
};
} // namespace PlayingReport

// The rows of a course page, by the type of their element in the data document.
namespace RowKind {
enum Kind : int {
    Other = -1, // segments and unknown types: no row
    Media = 0,  // "vid", "aud"
    Text = 1,   // "txt", "dls"
    Exam = 2,   // "exm"
};
} // namespace RowKind

// Messages to the home server. The outbox's callers name a message by its Kind; its first
// byte is kindByte(kind). Every message's second byte is FormatVersion.
namespace HomeMessage {
enum Kind : int {
    WatchedRanges = -1,
    ExamResult = -2,
};
enum Byte : int {
    FormatVersion = 1,
    StartCheckByte = 50,    // the exam start check, posted and answered at once
    WatchedRangesByte = 110,
    ExamResultByte = 111,
};
constexpr int kindByte(int kind) { return 109 - kind; }
static_assert(kindByte(WatchedRanges) == WatchedRangesByte && kindByte(ExamResult) == ExamResultByte,
              "the kind bytes the home server reads");
} // namespace HomeMessage
