#!/usr/bin/env python3
"""Playback benchmark: the engine (corvanta-playback) against ffmpeg doing the same work
on the same source, side by side in one run.

Figures, each with the ratio engine / ffmpeg:
  real-time cost  CPU seconds per media second, playing at 1x (raster path, 1280x720
                  target, capturing device at real-time pace) against `ffmpeg -re`
  throughput      wall seconds for the whole file at full speed, every frame filtered
                  (unpaced device, no frame dropping) against ffmpeg at full speed
  first frame     milliseconds from the start of playback to the first picture
  seek            milliseconds from a seek to its first picture (nearest, +10 s, -10 s)
  peak memory     resident set of the whole process, 60 s and 10-minute files

The media are made once (testsrc2 + a sine tone, H.264 + AAC, packed by tavrel-pack) and
kept in the media folder.
"""
import argparse
import json
import os
import subprocess
import sys
import threading
import time

FPS = 25
SECONDS = 60


def measured(cmd):
    """Runs a command and returns (stdout, wall s, cpu s, peak rss kB) of that child alone."""
    start = time.monotonic()
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read)
        os.dup2(write, 1)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 2)
        try:
            os.execvp(cmd[0], cmd)
        finally:
            os._exit(127)
    os.close(write)
    chunks = []
    while True:
        data = os.read(read, 65536)
        if not data:
            break
        chunks.append(data)
    os.close(read)
    _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"failed ({os.waitstatus_to_exitcode(status)}): {' '.join(cmd)}")
    return b"".join(chunks).decode(errors="replace"), wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def make_media(folder, pack, name, size, seconds):
    source = os.path.join(folder, f"{name}.mp4")
    packed = os.path.join(folder, f"{name}.tavrel")
    if not os.path.exists(source):
        print(f"making {source} ...", flush=True)
        subprocess.run(["ffmpeg", "-v", "error", "-y",
                        "-f", "lavfi", "-i", f"testsrc2=size={size}:rate={FPS}:duration={seconds}",
                        "-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=44100:duration={seconds}",
                        "-ac", "2", "-c:v", "libx264", "-preset", "veryfast", "-g", str(2 * FPS), "-bf", "0",
                        "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-shortest", source], check=True)
    if not os.path.exists(packed):
        subprocess.run([pack, source, packed], check=True, stdout=subprocess.DEVNULL)
    return source, packed


def make_long(folder, pack, short_source, minutes):
    source = os.path.join(folder, f"long{minutes}m.mp4")
    packed = os.path.join(folder, f"long{minutes}m.tavrel")
    if not os.path.exists(source):
        print(f"making {source} ...", flush=True)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-stream_loop", str(minutes - 1), "-i", short_source,
                        "-c", "copy", source], check=True)
    if not os.path.exists(packed):
        subprocess.run([pack, source, packed], check=True, stdout=subprocess.DEVNULL)
    return source, packed


def ffmpeg_chain(source, realtime, frames=None, seek=None):
    # The engine's graphs: scale into 1280x720 keeping the aspect, 32-bit RGB; tempo,
    # volume and conversion to the device format (44.1 kHz, s16, 2 channels).
    cmd = ["ffmpeg", "-v", "error", "-nostdin", "-threads", "1"]
    if realtime:
        cmd.append("-re")
    if seek is not None:
        cmd += ["-ss", str(seek)]
    cmd += ["-i", source, "-filter_complex",
            "[0:v]scale=w=1280:h=720:force_original_aspect_ratio=decrease:flags=bicubic,format=pix_fmts=rgb32[v];"
            "[0:a]atempo=tempo=1,volume=volume=1,aformat=sample_rates=44100:sample_fmts=s16:channel_layouts=2c[a]",
            "-map", "[v]", "-map", "[a]"]
    if frames is not None:
        cmd += ["-frames:v", str(frames)]
    return cmd + ["-f", "null", "-"]


def engine(playback, packed, *extra):
    out, wall, cpu, rss = measured([playback, packed, "--size", "1280x720", *extra])
    result = json.loads(out)
    if result.get("errors"):
        raise SystemExit(f"engine reported errors: {result['errors']}")
    return result, wall, cpu, rss


def ratio(a, b):
    return a / b if b else float("nan")


def line(name, ours, theirs, unit):
    print(f"  {name:<34} engine {ours:10.3f} {unit:<6} ffmpeg {theirs:10.3f} {unit:<6} ratio {ratio(ours, theirs):6.2f}",
          flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--playback", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--media", required=True)
    parser.add_argument("--quick", action="store_true", help="skip the real-time runs")
    args = parser.parse_args()
    os.makedirs(args.media, exist_ok=True)

    files = {res: make_media(args.media, args.pack, f"bench{res}", size, SECONDS)
             for res, size in (("1080p", "1920x1080"), ("720p", "1280x720"))}
    long_source, long_packed = make_long(args.media, args.pack, files["720p"][0], 10)

    for res, (source, packed) in files.items():
        print(f"{res}, {SECONDS} s, H.264 + AAC", flush=True)
        if not args.quick:
            # Both at real-time pace, side by side.
            theirs = {}
            ff = threading.Thread(target=lambda: theirs.update(r=measured(ffmpeg_chain(source, True))))
            ff.start()
            ours, _, cpu, rss = engine(args.playback, packed, "--audio", "capture")
            ff.join()
            if "r" not in theirs:
                raise SystemExit("ffmpeg -re failed")
            _, _, ff_cpu, ff_rss = theirs["r"]
            line("real-time cost (cpu s / media s)", cpu / SECONDS, ff_cpu / SECONDS, "")
            print(f"  {'':<34} frames shown {ours['frames_shown']}, dropped {ours['frames_dropped']}, "
                  f"pictures before their audio {ours['pictures_before_their_audio']}", flush=True)

        ours, wall, cpu, rss = engine(args.playback, packed, "--audio", "fast", "--no-drop")
        _, ff_wall, ff_cpu, ff_rss = measured(ffmpeg_chain(source, False))
        line("throughput (wall s, whole file)", wall, ff_wall, "s")
        line("throughput (cpu s, whole file)", cpu, ff_cpu, "s")
        line("peak memory, 60 s", rss / 1024, ff_rss / 1024, "MiB")

        ours, wall, _, _ = engine(args.playback, packed, "--audio", "fast", "--seek", "30@3", "--seek", "+10@32",
                                  "--seek", "-10@44")
        _, ff_first, _, _ = measured(ffmpeg_chain(source, False, frames=1))
        seeks = ours["seek_ms"]
        ff_seeks = [measured(ffmpeg_chain(source, False, frames=1, seek=s))[1] * 1000 for s in (30, 42, 34)]
        line("first frame (ms)", ours["first_frame_ms"], ff_first * 1000, "ms")
        for name, ms, ff_ms in zip(("seek nearest (ms)", "seek +10 s (ms)", "seek -10 s (ms)"), seeks, ff_seeks):
            line(name, ms, ff_ms, "ms")

    print("720p, 10 minutes", flush=True)
    ours, wall, cpu, rss = engine(args.playback, long_packed, "--audio", "fast", "--no-drop")
    _, ff_wall, ff_cpu, ff_rss = measured(ffmpeg_chain(long_source, False))
    line("peak memory, 10 min", rss / 1024, ff_rss / 1024, "MiB")
    line("throughput (wall s, 10 min)", wall, ff_wall, "s")
    print("ffmpeg's first-frame and seek figures include starting the process and opening the file;"
          " the engine's are measured inside one playback.")


if __name__ == "__main__":
    main()
