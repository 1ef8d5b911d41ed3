// Reader for the program's own "tavrel" container (AAC audio, optional H.264 video).
//
// The reader is an AVInputFormat of our own that libavformat drives: avformat_open_input
// calls its read_header, av_read_frame its read_packet, av_seek_frame its read_seek, and
// avformat_close_input its read_close. Debian's libavformat cannot be rebuilt, so the
// format is not in the library's list; tavrelOpenInput() claims tavrel bytes by their
// magic and hands every other file to the library's own probing.
//
// What the reader exposes:
//   stream 0: AAC audio, time base 1/1,000,000; stream 1 (when present): H.264 video.
//   Each stream's library index (avformat_index_get_entry) holds its packets in table
//   order: pos = file offset, timestamp in microseconds, size = stored size, flags = the
//   entry's index flags (0 audio; video 2 key, 1 ordinary, 3 ordinary delivered as key;
//   AVIndexEntry keeps them in a signed two-bit field, so read them as flags & 3) and, for
//   audio, min_distance = the packet's table position. The library merges index entries
//   that share a timestamp, so the video index may hold fewer entries than NV; the audio
//   index always holds all NA entries.
//   Packets carry pts = dts = their derived timestamp and pos = their file offset.
//
// Try again: when the input context's read or seek returns AVERROR(EAGAIN), or delivers
// fewer bytes than the packet needs, av_read_frame returns AVERROR(EAGAIN) and the next
// call attempts the same packet again from its offset.
//
// All functions run on the caller's thread; a format context is used by one thread.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>

namespace Tavrel {
inline constexpr char magic[] = "mp4s";
inline constexpr int magicSize = 4;
inline constexpr int64_t microseconds = 1000000; // both streams' time base is 1/microseconds

// av_seek_frame flags the reader understands; anything else seeks to the nearest keyframe.
inline constexpr int seekBackward = 1;  // jump back: prefer the keyframe before the target
inline constexpr int seekForward = 16;  // jump forward: prefer the keyframe after the target
} // namespace Tavrel

// The input format itself: name "tavrel", long name "TavrelPlayer", extension "tavrel".
const AVInputFormat *tavrelInputFormat();

// Probe score of the first bytes of a file: AVPROBE_SCORE_MAX when they begin with the
// magic, otherwise 0.
int tavrelProbe(const uint8_t *data, int size);

// Opens a format context over a caller-made input context without naming a format.
// It peeks at the first bytes of io (and seeks io back to 0); when they carry the tavrel
// magic it opens with tavrelInputFormat(), otherwise with nullptr so that the library
// probes the file itself. *ctx may be null or a context from avformat_alloc_context();
// as with avformat_open_input, on failure the context is freed and *ctx set to null.
// io stays the caller's: free it after avformat_close_input().
// Returns 0 or a negative library error code (AVERROR_INVALIDDATA for a malformed
// header or table, AVERROR_EXIT for a file that ends inside its packet table).
int tavrelOpenInput(AVFormatContext **ctx, AVIOContext *io);

// The same for a file path: the library opens and closes the file itself.
int tavrelOpenFile(AVFormatContext **ctx, const char *path);

// True when ctx is read by the tavrel reader.
bool tavrelIsTavrel(const AVFormatContext *ctx);

// Table position of the next packet the reader will deliver (0 after opening); a value
// outside 0 .. tavrelEntryCount() - 1 means the next read reports end of stream.
// -1 as well when ctx is not a tavrel context. Packets buffered inside libavformat
// (avformat_find_stream_info) are not counted.
int64_t tavrelNextPosition(const AVFormatContext *ctx);

// Number of packets in the table (NA + NV); -1 when ctx is not a tavrel context.
int64_t tavrelEntryCount(const AVFormatContext *ctx);

// Number of packets of stream 0 (NA) or 1 (NV) as the header declares them; -1 when ctx is
// not a tavrel context or has no such stream.
int64_t tavrelPacketCount(const AVFormatContext *ctx, int streamIndex);
