# Shared helpers for the asset generators; sourced, not run.
# Paths are taken from the repository root so the scripts work from anywhere.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SRC="$ROOT/assets/src"

need() {
  local tool=$1 pkg=$2
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$(basename "$0"): '$tool' is missing; it comes with the Debian package '$pkg' (run scripts/setup)" >&2
    exit 1
  fi
}

# render SVG OUT W H: rasterise one SVG at exactly W x H pixels, then
# recompress losslessly.
render() {
  local svg=$1 out=$2 w=$3 h=$4
  rsvg-convert --width "$w" --height "$h" --format png --output "$out" "$svg"
  optipng -quiet -o2 -strip all "$out"
}
