#!/usr/bin/env python3
"""Whole-application benchmark: the real player playing a lesson, next to mpv playing the
same file in a video area of the same size, on the same cores, in the same X server and
sound server. Run it through bench/app-bench.sh, which starts Xvfb (with Mesa's software
OpenGL), a PulseAudio null sink and a private session bus.

For every case (1080p and 720p lessons; 900x600 and 1920x1080 video areas; the raster
and the OpenGL surface) it prints, for Corvanta and for `mpv --vo=x11`:
  cpu %      CPU time of the whole process per wall second while playing, in % of a core
  rss MiB    resident memory while playing (median of one sample a second)
  dropped    frames not shown (Corvanta: dropped by the decoder, plus pictures the
             surface was given and replaced before it painted them; mpv: its own count)
and for Corvanta also the milliseconds from the click to the first picture painted and
the frames dropped before it. Each figure is the median over the interleaved runs. One more
case plays the 720p lesson streamed: its file is missing from the learner's folder and
corvanta-devserver serves it on loopback, so the click-to-picture time includes the first
range request.

Corvanta is driven as a user drives it: the course is packed with corvanta-course and
added with corvanta-import into a private library; xdotool clicks the course, the
segment, the lesson and the control bar's side-bar button, and sizes the window so that
the media area is the video area asked for. The MPRIS interface confirms that the lesson
plays. The player's own figures come from CORVANTA_PLAYBACK_STATS (engine/PlaybackStats).
"""
import argparse
import json
import os
import shutil
import signal
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import playback_bench  # noqa: E402  (media generation shared with the engine benchmark)

LID = "b0b0b0b0b0b0b0b0b0b0b0b0"
CID = "c1c1c1c1c1c1c1c1c1c1c1c1"
LESSONS = {"1080p": "1080108010801080aaaaaaaa", "720p": "0720072007200720aaaaaaaa"}
ROW_Y = {"1080p": 121, "720p": 153}  # the lesson rows in the 900x600 start window
TICK = os.sysconf("SC_CLK_TCK")


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def xdo(*args):
    return run(["xdotool", *map(str, args)]).stdout.strip()


def window_of(pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "Corvanta"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    return found[0] if found else None


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def measure(pid, warmup, seconds):
    """CPU % of a core and median resident MiB over `seconds`, after `warmup`."""
    time.sleep(warmup)
    c0, t0 = cpu_seconds(pid), time.monotonic()
    rss = []
    end = t0 + seconds
    while time.monotonic() < end:
        time.sleep(min(1.0, max(0.0, end - time.monotonic())))
        rss.append(rss_mib(pid))
    c1, t1 = cpu_seconds(pid), time.monotonic()
    return 100.0 * (c1 - c0) / (t1 - t0), statistics.median(rss)


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit(f"timed out waiting for {what}")


def mpris_status():
    try:
        out = run(["gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.Corvanta",
                   "--object-path", "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Get",
                   "org.mpris.MediaPlayer2.Player", "PlaybackStatus"], timeout=5).stdout
        return "Playing" in out
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        return False


def make_package(args, work):
    files = {res: playback_bench.make_media(args.media, args.pack, f"bench{res}", size, playback_bench.SECONDS)
             for res, size in (("1080p", "1920x1080"), ("720p", "1280x720"))}
    outline = {"lid": LID, "cid": CID, "name": "Benchmark", "segments": [{"name": "Lessons", "items": [
        {"type": "video", "name": res, "source": files[res][0], "id": LESSONS[res]} for res in ("1080p", "720p")]}]}
    path = os.path.join(work, "outline.json")
    with open(path, "w") as f:
        json.dump(outline, f)
    package = os.path.join(work, "package")
    run([os.path.join(args.build, "tools", "corvanta-course"), path, package])
    return files, package


def library(args, work, package, name="library"):
    """A library holding the course, made once; each run gets a fresh copy."""
    home = os.path.join(work, name)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    os.makedirs(home, exist_ok=True)
    run([os.path.join(args.build, "tools", "corvanta-import"), package], env=env)
    return home


def learner_copy(package, folder, missing):
    """The package as a learner has it before streaming: every file but `missing`."""
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(package, folder, ignore=lambda _, names: [n for n in names if n == missing])


def start_devserver(args, package):
    server = subprocess.Popen([os.path.join(args.build, "tools", "corvanta-devserver"), "--root", package],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    ready = json.loads(server.stdout.readline())
    return server, ready["download_hosts"]


def corvanta_run(args, work, template, res, area, gpu, download_hosts=None):
    home = os.path.join(work, "home")
    shutil.rmtree(home, ignore_errors=True)
    shutil.copytree(template, home)
    db = sqlite3.connect(os.path.join(home, "data", "Corvanta", "qz5.db"))
    for key, value in (("plang", "English"), ("vgpu", "1" if gpu else "0"), ("vquality", "1"), ("pcont", "0"),
                       ("ppause", "0")):
        db.execute("REPLACE INTO configs (key, val) VALUES (?, ?)", (key, value))
    db.commit()
    db.close()
    stats = os.path.join(work, "stats.jsonl")
    if os.path.exists(stats):
        os.remove(stats)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               CORVANTA_PLAYBACK_STATS=stats)
    if download_hosts:
        env["CORVANTA_DOWNLOAD_HOSTS"] = download_hosts
    app = subprocess.Popen(["taskset", "-c", args.cpus, os.path.join(args.build, "src", "app", "corvanta")],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_for(lambda: window_of(app.pid) if app.poll() is None else None, 30, "the player's window")
        time.sleep(1.0)
        xdo("mousemove", 603, 86, "click", 1)     # the course card
        time.sleep(1.0)
        xdo("mousemove", 593, 87, "click", 1)     # its segment
        time.sleep(0.5)
        xdo("mousemove", 620, ROW_Y[res], "click", 1)  # the lesson
        wait_for(mpris_status, 15, "the lesson to play")
        time.sleep(0.3)
        xdo("mousemove", 517, 571, "click", 1)    # the control bar's side-bar button
        time.sleep(0.3)
        w, h = area
        xdo("windowsize", window, w + 2, h + 2)  # the frame's one-pixel margin on each side
        xdo("mousemove", w + 40, h + 40)  # out of the media area: the bars hide
        cpu, rss = measure(app.pid, args.warmup, args.seconds)
        # Close as a user does, so that the opening ends and its figures are written.
        xdo("mousemove", w // 2, h // 2, "mousemove", w // 2 + 5, h // 2 + 5)
        time.sleep(0.3)
        xdo("mousemove", w + 2 - 29, 32, "click", 1)
        app.wait(timeout=20)
    finally:
        if app.poll() is None:
            app.send_signal(signal.SIGTERM)
            app.wait(timeout=10)
    nan = float("nan")
    if not os.path.exists(stats):
        # An older build writes no figures: its CPU and memory still compare.
        return {"cpu": cpu, "rss": rss, "dropped": nan, "unpainted": nan, "first_ms": nan,
                "dropped_before_first": nan, "steps": {}}
    with open(stats) as f:
        line = json.loads(f.readlines()[-1])
    unpainted = max(0, line["pictures_received"] - line["pictures_painted"])
    dropped = line["frames_dropped"] + unpainted
    first = line["steps_ms"].get("first_painted", nan)
    return {"cpu": cpu, "rss": rss, "dropped": dropped, "unpainted": unpainted, "first_ms": first,
            "dropped_before_first": line["dropped_before_first_picture"], "steps": line["steps_ms"]}


def mpv_ipc(path, command):
    with socket.socket(socket.AF_UNIX) as s:
        s.settimeout(5)
        s.connect(path)
        s.sendall((json.dumps({"command": command}) + "\n").encode())
        data = b""
        while b"\n" not in data:
            data += s.recv(65536)
    return json.loads(data.split(b"\n")[0]).get("data")


def mpv_run(args, work, source, area):
    w, h = area
    ipc = os.path.join(work, "mpv.sock")
    if os.path.exists(ipc):
        os.remove(ipc)
    player = subprocess.Popen(["taskset", "-c", args.cpus, "mpv", "--vo=x11", "--ao=pulse", "--no-config",
                               f"--geometry={w}x{h}+0+0", "--no-border", "--really-quiet",
                               f"--input-ipc-server={ipc}", source],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def playing():
            try:
                return mpv_ipc(ipc, ["get_property", "playback-time"]) is not None
            except OSError:
                return False
        wait_for(playing, 15, "mpv to play")
        cpu, rss = measure(player.pid, args.warmup + 1.0, args.seconds)
        dropped = (mpv_ipc(ipc, ["get_property", "frame-drop-count"]) or 0) + \
                  (mpv_ipc(ipc, ["get_property", "decoder-frame-drop-count"]) or 0)
        mpv_ipc(ipc, ["quit"])
        player.wait(timeout=10)
    finally:
        if player.poll() is None:
            player.send_signal(signal.SIGTERM)
            player.wait(timeout=10)
    return {"cpu": cpu, "rss": rss, "dropped": dropped}


def median(runs, key):
    values = [r[key] for r in runs if r[key] == r[key]]
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--media", help="where the generated media are kept (default BUILD/bench-media)")
    parser.add_argument("--runs", type=int, default=3, help="interleaved runs per case")
    parser.add_argument("--seconds", type=float, default=20, help="measured seconds per run")
    parser.add_argument("--warmup", type=float, default=5, help="seconds of playing before measuring")
    parser.add_argument("--cpus", default="2-5", help="cores both players are pinned to (taskset -c)")
    parser.add_argument("--lessons", default="1080p,720p")
    parser.add_argument("--areas", default="900x600,1920x1080")
    parser.add_argument("--surfaces", default="raster,opengl")
    parser.add_argument("--no-stream", action="store_true", help="leave out the streamed lesson")
    args = parser.parse_args()
    args.media = args.media or os.path.join(args.build, "bench-media")
    args.pack = os.path.join(args.build, "tools", "tavrel-pack")
    os.makedirs(args.media, exist_ok=True)
    for tool in ("xdotool", "mpv", "gdbus", "taskset"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: apt-get install xdotool mpv libglib2.0-bin util-linux")

    work = tempfile.mkdtemp(prefix="corvanta-appbench.")
    try:
        files, package = make_package(args, work)
        template = library(args, work, package)
        cases = [(res, tuple(map(int, area.split("x"))), surface)
                 for res in args.lessons.split(",") for area in args.areas.split(",")
                 for surface in args.surfaces.split(",")]
        results = {case: [] for case in cases}
        peers = {(res, area): [] for res, area, _ in cases}
        for r in range(args.runs):
            for case in cases:
                res, area, surface = case
                results[case].append(corvanta_run(args, work, template, res, area, surface == "opengl"))
                if surface == args.surfaces.split(",")[0]:
                    peers[(res, area)].append(mpv_run(args, work, files[res][0], area))
                print(f"run {r + 1}/{args.runs} {res} {area[0]}x{area[1]} {surface}: "
                      f"{results[case][-1]['cpu']:.1f} % cpu", flush=True)

        streamed = []
        if not args.no_stream:
            learner = os.path.join(work, "learner")
            missing = LESSONS["720p"] + ".tavrel"
            learner_copy(package, learner, missing)
            stream_template = library(args, work, learner, "streamed-library")
            server, hosts = start_devserver(args, package)
            try:
                for r in range(args.runs):
                    learner_copy(package, learner, missing)
                    streamed.append(corvanta_run(args, work, stream_template, "720p", (900, 600), False, hosts))
                    print(f"run {r + 1}/{args.runs} 720p streamed: first picture "
                          f"{streamed[-1]['first_ms']:.0f} ms", flush=True)
            finally:
                server.terminate()
                server.wait(timeout=10)

        print(f"\nmedians of {args.runs} interleaved runs, {args.seconds:.0f} s each, cores {args.cpus}")
        print(f"{'lesson':<7}{'area':<11}{'surface':<9}{'cpu %':>8}{'mpv':>7}{'ratio':>7}"
              f"{'rss MiB':>9}{'mpv':>7}{'ratio':>7}{'dropped':>9}{'mpv':>5}{'first ms':>10}{'early':>7}")
        for case in cases:
            res, area, surface = case
            ours, theirs = results[case], peers[(res, area)]
            cpu, mcpu = median(ours, "cpu"), median(theirs, "cpu")
            rss, mrss = median(ours, "rss"), median(theirs, "rss")
            print(f"{res:<7}{area[0]}x{area[1]:<6}{surface:<9}{cpu:8.1f}{mcpu:7.1f}{cpu / mcpu:7.2f}"
                  f"{rss:9.0f}{mrss:7.0f}{rss / mrss:7.2f}{median(ours, 'dropped'):9.0f}"
                  f"{median(theirs, 'dropped'):5.0f}{median(ours, 'first_ms'):10.0f}"
                  f"{median(ours, 'dropped_before_first'):7.0f}", flush=True)
        if streamed:
            print(f"720p streamed from loopback, 900x600 raster: first picture {median(streamed, 'first_ms'):.0f} ms "
                  f"after the click, cpu {median(streamed, 'cpu'):.1f} %, dropped {median(streamed, 'dropped'):.0f}")
        print("\nopening steps of the last run, ms after the click:")
        named = [(f"{c[0]} {c[1][0]}x{c[1][1]} {c[2]}", results[c][-1]) for c in cases]
        if streamed:
            named.append(("720p streamed 900x600 raster", streamed[-1]))
        for name, run_ in named:
            print(f"  {name}: " + ", ".join(f"{k} {v:.0f}" for k, v in sorted(run_["steps"].items(),
                                                                            key=lambda kv: kv[1])))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
