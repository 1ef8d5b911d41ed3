#!/usr/bin/env bash
# Builds the demo library once (cached under .demo/):
#   .demo/sources    narrated lessons, pictures, the text page and the outline
#   .demo/published  the course package as the servers hold it (served by corvanta-devserver)
#   .demo/library    the learner's copy: one lesson only partly downloaded, so it streams
#   .demo/tls        the dev server's certificate, trusted by the player through CORVANTA_CA_CERTS
# Usage: make-demo.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
demo=$root/.demo
mkdir -p "$demo"

# A change to the demo's own scripts or texts makes the whole demo again.
stamp=$(cat "$here"/make-sources.sh "$here"/outline.json "$here"/page.html | sha256sum | cut -c1-16)
if [ "$(cat "$demo/stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$demo/sources" "$demo/published" "$demo/library"
fi

bash "$here/make-sources.sh" "$demo/sources" >/dev/null
cp "$here/outline.json" "$here/page.html" "$demo/sources/"

if [ ! -s "$demo/published/tour/course.json" ]; then
  echo "demo: packing the course (once)"
  rm -rf "$demo/published.tmp"
  "$build/tools/corvanta-course" "$demo/sources/outline.json" "$demo/published.tmp/tour"
  rm -rf "$demo/published" "$demo/library"
  mv "$demo/published.tmp" "$demo/published"
fi

if [ ! -d "$demo/library/tour" ]; then
  mkdir -p "$demo/library"
  cp -r "$demo/published/tour" "$demo/library/tour"
  # Leave the streaming lesson a fifth downloaded: the player fills the rest while it plays.
  stream=$(/usr/bin/python3 - "$demo/library/tour/course.json" <<'PY'
import json, sys
course = json.load(open(sys.argv[1]))
print(next(e["_id"] for e in course["data"] if e.get("name") == "Patterns that grow"))
PY
)
  file="$demo/library/tour/$stream.tavrel"
  truncate -s $(( $(stat -c %s "$file") / 5 )) "$file"
fi

echo "$stamp" > "$demo/stamp"

if [ ! -s "$demo/tls/cert.pem" ]; then
  mkdir -p "$demo/tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$demo/tls/key.pem" -out "$demo/tls/cert.pem" 2>/dev/null
fi
