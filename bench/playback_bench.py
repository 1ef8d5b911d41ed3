#!/usr/bin/env python3
"""Engine benchmark: the engine (corvanta-playback) against ffmpeg doing the same work on
the same source, side by side in one run, with ffmpeg as it comes (its own threads) and
fully single-threaded (decoder, filters and graph on one thread, as the engine's video
runs).

The same work: H.264 + AAC decoded; the overlay picture composed at the top-left corner
(a transparent 2x2 picture, as when a course has none); the picture scaled down into
1280x720 keeping its aspect (bicubic, planar 4:2:2) or, when it is not larger, passed on
in its own 4:2:0; the sound through tempo, volume and conversion to the device format
(44.1 kHz, s16, 2 channels). The engine's raster surface converts to RGB only what it
paints; here nothing is painted, on either side.

Figures, each with the ratio engine / ffmpeg (plain and single-threaded):
  real-time cost    CPU seconds per media second playing at 1x (capturing device at
                    real-time pace) against `ffmpeg -re`; memory is the peak resident set
                    of those same real-time runs
  throughput        wall and CPU seconds for the whole file at full speed, every frame
                    filtered (unpaced device, no frame dropping)
  first picture     milliseconds from starting the process to its first picture: the
                    engine announces it (--mark), ffmpeg's framecrc line shows it
  seek              milliseconds from starting the process to the first picture at 30 s
                    and 42 s: the engine seeks at its first position report, ffmpeg opens
                    with -ss (to the keyframe, as the engine does)

The media are made once (testsrc2 + a sine tone, H.264 + AAC, packed by tavrel-pack) and
kept in the media folder.
"""
import argparse
import json
import os
import statistics
import subprocess
import threading
import time

FPS = 25
SECONDS = 60
TARGET = (1280, 720)


def measured(cmd, mark=None):
    """Runs a command; returns (stdout, wall s, cpu s, peak rss kB, seconds to marks).

    With mark, a function of one output line (stderr for the engine, stdout for
    ffmpeg's framecrc), the seconds from the start to each line it accepts are kept."""
    start = time.monotonic()
    read, write = os.pipe()
    marks_read, marks_write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read)
        os.close(marks_read)
        os.dup2(write, 1)
        os.dup2(marks_write, 2)
        try:
            os.execvp(cmd[0], cmd)
        finally:
            os._exit(127)
    os.close(write)
    os.close(marks_write)
    marks = []
    errors = []

    def watch():
        pending = b""
        while True:
            data = os.read(marks_read, 65536)
            if not data:
                break
            pending += data
            *lines, pending = pending.split(b"\n")
            for line in lines:
                text = line.decode(errors="replace")
                if mark and mark(text):
                    marks.append(time.monotonic() - start)
                elif len(errors) < 20:
                    errors.append(text)

    watcher = threading.Thread(target=watch)
    watcher.start()
    chunks = []
    while True:
        data = os.read(read, 65536)
        if not data:
            break
        chunks.append(data)
    os.close(read)
    watcher.join()
    os.close(marks_read)
    _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"failed ({os.waitstatus_to_exitcode(status)}): {' '.join(cmd)}\n" + "\n".join(errors))
    return b"".join(chunks).decode(errors="replace"), wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, marks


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


def ffmpeg_chain(source, height, realtime=False, single=False, first_only=False, seek=None):
    """ffmpeg running the engine's graphs. height: the source's, to pick the branch."""
    cmd = ["ffmpeg", "-v", "error", "-nostdin"]
    if single:
        cmd += ["-filter_complex_threads", "1"]
    if seek is not None:
        cmd += ["-ss", str(seek), "-noaccurate_seek"]
    if single:
        cmd += ["-threads", "1"]
    if realtime:
        cmd.append("-re")
    cmd += ["-i", source, "-f", "lavfi", "-i", "color=c=black@0.0:s=2x2:r=25,format=yuva420p"]
    scaled = height > TARGET[1]
    picture = (f"scale=w={TARGET[0]}:h={TARGET[1]}:force_original_aspect_ratio=decrease:flags=bicubic,"
               "format=pix_fmts=yuv422p") if scaled else "format=pix_fmts=yuv420p"
    cmd += ["-filter_complex",
            f"[0:v][1:v]overlay=x=0:y=0:eval=init:shortest=1,{picture}[v];"
            "[0:a]atempo=tempo=1,volume=volume=1,aformat=sample_rates=44100:sample_fmts=s16:channel_layouts=2c[a]",
            "-map", "[v]", "-map", "[a]"]
    if first_only:
        return cmd + ["-frames:v", "1", "-f", "framecrc", "-"]
    return cmd + ["-f", "null", "-"]


def engine(playback, packed, *extra, mark=None):
    out, wall, cpu, rss, marks = measured([playback, packed, "--size", f"{TARGET[0]}x{TARGET[1]}", *extra], mark)
    result = json.loads(out)
    if result.get("errors"):
        raise SystemExit(f"engine reported errors: {result['errors']}")
    return result, wall, cpu, rss, marks


def first_line_ms(cmd, from_stderr, wanted):
    """Milliseconds from starting cmd to the first line of its output that wanted accepts;
    the process is stopped there (the rest of the file is not played)."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL if from_stderr else subprocess.PIPE,
                            stderr=subprocess.PIPE if from_stderr else subprocess.DEVNULL, text=True)
    stream = proc.stderr if from_stderr else proc.stdout
    for text in stream:
        if wanted(text.strip()):
            elapsed = time.monotonic() - start
            proc.terminate()
            proc.wait()
            return elapsed * 1000
    proc.wait()
    raise SystemExit(f"no picture from: {' '.join(cmd)}")


def ffmpeg_first(cmd):
    return first_line_ms(cmd, False, lambda line: line.startswith("0,"))


def ratio(a, b):
    return a / b if b else float("nan")


def line(name, ours, plain, single, unit):
    print(f"  {name:<30} engine {ours:9.3f} {unit:<4} ffmpeg {plain:9.3f} ({ratio(ours, plain):5.2f})"
          f"  ffmpeg 1 thread {single:9.3f} ({ratio(ours, single):5.2f})", flush=True)


def median_of(runs, fn):
    return statistics.median(fn() for _ in range(runs))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--playback", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--media", required=True)
    parser.add_argument("--quick", action="store_true", help="skip the real-time runs")
    parser.add_argument("--runs", type=int, default=3, help="runs of each opening and seek, medians")
    args = parser.parse_args()
    os.makedirs(args.media, exist_ok=True)

    files = {res: make_media(args.media, args.pack, f"bench{res}", size, SECONDS)
             for res, size in (("1080p", "1920x1080"), ("720p", "1280x720"))}
    long_source, long_packed = make_long(args.media, args.pack, files["720p"][0], 10)
    heights = {"1080p": 1080, "720p": 720}
    print("ratios in brackets: engine / ffmpeg; 'ffmpeg 1 thread' decodes and filters on one thread")

    for res, (source, packed) in files.items():
        height = heights[res]
        print(f"{res}, {SECONDS} s, H.264 + AAC -> {TARGET[0]}x{TARGET[1]}", flush=True)
        if not args.quick:
            ours, _, cpu, rss, _ = engine(args.playback, packed, "--audio", "capture")
            _, _, ff_cpu, ff_rss, _ = measured(ffmpeg_chain(source, height, realtime=True))
            _, _, st_cpu, st_rss, _ = measured(ffmpeg_chain(source, height, realtime=True, single=True))
            line("real-time cost (cpu s/media s)", cpu / SECONDS, ff_cpu / SECONDS, st_cpu / SECONDS, "")
            line("real-time peak memory", rss / 1024, ff_rss / 1024, st_rss / 1024, "MiB")
            print(f"  {'':<30} frames shown {ours['frames_shown']}, dropped {ours['frames_dropped']}, "
                  f"pictures before their audio {ours['pictures_before_their_audio']}", flush=True)

        _, wall, cpu, _, _ = engine(args.playback, packed, "--audio", "fast", "--no-drop")
        _, ff_wall, ff_cpu, _, _ = measured(ffmpeg_chain(source, height))
        _, st_wall, st_cpu, _, _ = measured(ffmpeg_chain(source, height, single=True))
        line("throughput (wall s, whole file)", wall, ff_wall, st_wall, "s")
        line("throughput (cpu s, whole file)", cpu, ff_cpu, st_cpu, "s")

        def engine_first(seek=None):
            extra = ["--audio", "fast", "--mark", "--timeout", "20"]
            if seek is not None:
                extra += ["--seek", f"{seek}@0"]
            wanted = "seek" if seek is not None else "picture"
            return first_line_ms([args.playback, packed, "--size", f"{TARGET[0]}x{TARGET[1]}", *extra], True,
                                 lambda text: text == wanted)

        ours = median_of(args.runs, engine_first)
        plain = median_of(args.runs, lambda: ffmpeg_first(ffmpeg_chain(source, height, first_only=True)))
        single = median_of(args.runs, lambda: ffmpeg_first(ffmpeg_chain(source, height, single=True,
                                                                         first_only=True)))
        line("first picture (ms from start)", ours, plain, single, "ms")
        for seconds in (30, 42):
            ours = median_of(args.runs, lambda: engine_first(seconds))
            plain = median_of(args.runs, lambda: ffmpeg_first(ffmpeg_chain(source, height, first_only=True,
                                                                             seek=seconds)))
            single = median_of(args.runs, lambda: ffmpeg_first(ffmpeg_chain(source, height, single=True,
                                                                              first_only=True, seek=seconds)))
            line(f"picture at {seconds} s (ms from start)", ours, plain, single, "ms")

    print("720p, 10 minutes", flush=True)
    _, wall, cpu, rss_fast, _ = engine(args.playback, long_packed, "--audio", "fast", "--no-drop")
    _, ff_wall, ff_cpu, ff_rss, _ = measured(ffmpeg_chain(long_source, 720))
    _, st_wall, st_cpu, st_rss, _ = measured(ffmpeg_chain(long_source, 720, single=True))
    line("peak memory, 10 min at full speed", rss_fast / 1024, ff_rss / 1024, st_rss / 1024, "MiB")
    line("throughput (wall s, 10 min)", wall, ff_wall, st_wall, "s")


if __name__ == "__main__":
    main()
