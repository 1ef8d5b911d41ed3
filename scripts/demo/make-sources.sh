#!/usr/bin/env bash
# Makes the demo course's source media into $1 (default .demo/sources): narrated lessons
# drawn with FFmpeg's test sources and spoken by espeak-ng, pictures, and the text page.
# Cached: files that exist are kept.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../.demo/sources}
mkdir -p "$out"
cd "$out"
font=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
bold=/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# say NAME TEXT: narration as a WAV file, slightly slower than espeak's default.
say() { [ -s "$1.wav" ] || espeak-ng -v en-us -s 150 -w "$1.wav" "$2"; }

# lesson NAME SECONDS VIDEO-SOURCE TITLE SUBTITLE: a 1280x720 lesson with the narration
# NAME.wav over a quiet tone, a title card and a running subtitle.
lesson() {
  local name=$1 seconds=$2 source=$3 title=$4 subtitle=$5
  [ -s "$name.mp4" ] && return
  ff -f lavfi -i "$source" -i "$name.wav" \
     -f lavfi -i "sine=frequency=220:sample_rate=48000,volume=0.04" \
     -filter_complex "[0:v]drawbox=x=0:y=ih-150:w=iw:h=150:color=black@0.55:t=fill,\
drawtext=fontfile=$bold:text='$title':fontcolor=white:fontsize=44:x=60:y=h-130,\
drawtext=fontfile=$font:text='$subtitle':fontcolor=0xdddddd:fontsize=28:x=60:y=h-70,\
drawtext=fontfile=$font:text='%{pts\:hms}':fontcolor=white:fontsize=22:x=w-160:y=30[v];\
[1:a]aresample=48000,apad[n];[n][2:a]amix=inputs=2:duration=first:normalize=0[a]" \
     -map "[v]" -map "[a]" -t "$seconds" -r 25 -pix_fmt yuv420p \
     -c:v libx264 -preset veryfast -crf 26 -g 50 -bf 0 -c:a aac -b:a 96k -ac 2 "$name.mp4"
}

say welcome "Welcome to Corvanta. This short course shows everything the player does. \
Lessons play with sound and pictures, you can change the speed and the volume, \
and you can jump to any part that has already arrived. When you come back, \
the lesson continues where you stopped."
lesson welcome 24 "gradients=s=1280x720:c0=0x1d3557:c1=0x369ecc:speed=0.02:rate=25" \
  "Welcome" "What this course shows you"

say bars "Colour bars are the first thing an engineer looks at. \
Each bar has a known colour, so a wrong picture is easy to see. \
In the next chapter, a moving test pattern shows whether motion is smooth. \
In the last chapter, a colour chart checks the skin tones and the greys."
lesson bars 30 "smptehdbars=s=1280x720:rate=25,setsar=1,trim=duration=10[a];testsrc2=s=1280x720:rate=25,setsar=1,trim=duration=10[b];colorchart=rate=25:patch_size=128x128,scale=1280:720,setsar=1,trim=duration=10[c];[a][b][c]concat=n=3" \
  "Reading a test picture" "Bars, motion and colour"

say motion "A fractal is a shape that repeats itself at every scale. \
As we zoom in, new detail keeps appearing. \
This lesson also has a lighter version for slow computers, \
which the settings page can choose."
lesson motion 24 "mandelbrot=s=1280x720:rate=25:maxiter=200" \
  "Zooming into a fractal" "Detail at every scale"

say growth "These patterns grow by a simple rule. A cell lives on when two or three of its \
neighbours live, and a new cell is born where exactly three meet. \
This lesson is not on your disk yet: the player fetches it from the download server \
while you watch, and the seek bar shows how much has arrived. \
Watch the lighter part of the bar grow ahead of the playing position."
lesson growth 40 "life=s=320x180:rate=25:mold=10:ratio=0.08:death_color=#101820:life_color=#60aad2,scale=1280:720:flags=neighbor" \
  "Patterns that grow" "Streaming while you watch"

# The audio lesson: narration over a soft chord, and its picture.
say listen "This is an audio lesson. There is no video, so the player shows the lesson's picture \
while you listen. Try the volume control, and the speed control: speech stays clear \
at one and a half times the normal speed."
[ -s listen.m4a ] || ff -i listen.wav -f lavfi -i "sine=frequency=261.6:sample_rate=48000,volume=0.03" \
  -f lavfi -i "sine=frequency=329.6:sample_rate=48000,volume=0.03" \
  -filter_complex "[0:a]aresample=48000,apad[n];[n][1:a][2:a]amix=inputs=3:duration=first:normalize=0" \
  -t 22 -c:a aac -b:a 96k -ac 2 listen.m4a
# Shown in a square behind the audio lesson.
[ -s listen.png ] || ff -f lavfi -i "gradients=s=720x720:c0=0x2a2a72:c1=0x009ffd:n=2" -frames:v 1 \
  -vf "drawtext=fontfile=$bold:text='Listening lesson':fontcolor=white:fontsize=56:x=(w-tw)/2:y=(h-th)/2" listen.png

# Pictures: the course cover and the two pictures of the text page. The media area shows
# course and lesson pictures in a square, so those two are square.
[ -s cover.png ] || ff -f lavfi -i "gradients=s=720x720:c0=0x369ecc:c1=0x1d3557:n=2" -frames:v 1 \
  -vf "drawtext=fontfile=$bold:text='A Short Tour':fontcolor=white:fontsize=72:x=(w-tw)/2:y=(h-th)/2-30,\
drawtext=fontfile=$font:text='of picture and sound':fontcolor=white:fontsize=40:x=(w-tw)/2:y=(h-th)/2+50" cover.png
[ -s bars.png ] || ff -f lavfi -i "smptehdbars=s=640x360" -frames:v 1 bars.png
[ -s chart.png ] || ff -f lavfi -i "colorchart=patch_size=80x80" -frames:v 1 chart.png
echo "demo sources ready in $out"
