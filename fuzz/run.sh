#!/usr/bin/env bash
# Runs one fuzz target of a fuzz build tree on a working corpus seeded with the fixtures:
#   fuzz/run.sh TARGET [SECONDS] [WORKERS] [libFuzzer options...]
# e.g. fuzz/run.sh rtf 360 8. The tree is build/fuzz (FUZZ_BUILD overrides it); the corpus and
# the findings (crash-*, leak-*, timeout-*, oom-*) go to build/fuzz/runs/TARGET (FUZZ_RUNS
# overrides it); FUZZ_SEED_MAX caps the size of the documents taken as seeds. A finding worth
# keeping is copied by hand into fuzz/fixtures/TARGET/, named for what it shows, so that ./test
# replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz/run.sh TARGET [SECONDS] [WORKERS] [options...]}
seconds=${2:-60}
workers=${3:-1}
shift $(($# < 3 ? $# : 3))
build=${FUZZ_BUILD:-$root/build/fuzz}
runs=${FUZZ_RUNS:-$build/runs}/$target
binary=$build/fuzz/fuzz_$target
[ -x "$binary" ] || { echo "no $binary: build the fuzz tree first (see fuzz/CMakeLists.txt)" >&2; exit 1; }

# Seeds: the target's kept inputs and the documents made by other software for its format, those
# of at most FUZZ_SEED_MAX bytes (16 KB): a large document takes many times as long per run as a
# small one, and the fuzzer starts its length limit at the largest seed, so a few big documents
# would slow the whole run. The kept inputs go in whatever their size.
seed_max=${FUZZ_SEED_MAX:-16384}
seeds=("$root/fuzz/fixtures/$target")
case $target in
  rtf) seeds+=("$root/tests/fixtures/rtf") ;;
  docx) seeds+=("$root/tests/fixtures/docx" "$root/tests/fixtures/oxml") ;;
  docxflat) seeds+=("$root/fuzz/fixtures/docx" "$root/tests/fixtures/docx" "$root/tests/fixtures/oxml") ;;
  oxmlpackage) seeds+=("$root/tests/fixtures/oxml" "$root/tests/fixtures/docx") ;;
  zip) seeds+=("$root/fuzz/fixtures/oxmlpackage" "$root/tests/fixtures/docx" "$root/tests/fixtures/oxml") ;;
  htmlengine) seeds+=("$root/tests/fixtures/html") ;;
  html) seeds+=("$root/tests/fixtures/html") ;;
  odf) seeds+=("$root/tests/fixtures/odf") ;;
  htmlonlibxml) seeds+=("$root/tests/fixtures/html" "$root/tests/fixtures/htmlonlibxml") ;;
  xlsx) seeds+=("$root/tests/fixtures/xlsx") ;;
  pptx) seeds+=("$root/fuzz/seeds/pptx" "$root/tests/fixtures/pptx") ;;
  odfpreview) seeds+=("$root/tests/fixtures/odf" "$root/fuzz/fixtures/odf") ;;
  compoundfile) seeds+=("$root/tests/fixtures/doc" "$root/tests/fixtures/xls" "$root/tests/fixtures/ppt"
                        "$root/tests/fixtures/metadata") ;;
  xml) seeds+=("$root/tests/fixtures/xlsx" "$root/tests/fixtures/odf" "$root/tests/fixtures/docx") ;;
  textcodecs) seeds+=("$root/tests/fixtures/text" "$root/tests/fixtures/rtf") ;;
  # The containers target reads a script its bytes spell: any small file starts it off.
  textcontainers) seeds+=("$root/tests/fixtures/text") ;;
esac
declare -A wanted=(
  [rtf]='*.rtf' [doc]='crash-*' [docx]='*.docx *.xlsx *.pptx *.xml' [docxflat]='*.xml'
  [oxmlpackage]='*.docx *.xlsx *.pptx *.xml' [zip]='*.zip *.docx *.xlsx *.pptx'
  [htmlengine]='*.html' [html]='*.html' [ppt]='*.ppt' [odf]='*.odt *.ods *.odp' [htmlonlibxml]='*.html'
  [xlsx]='*.xlsx' [pptx]='*.pptx *.xml' [odfpreview]='*.odt *.ods *.odp' [compoundfile]='*.doc *.xls *.ppt'
  [xml]='*.xml *.fods *.fodt *.fodp' [textcodecs]='*.txt *.rtf' [textcontainers]='*.txt'
)
mkdir -p "$runs/corpus" "$runs/findings"
for dir in "${seeds[@]}"; do
  [ -d "$dir" ] || continue
  if [ "$dir" = "$root/fuzz/fixtures/$target" ]; then
    find "$dir" -maxdepth 1 -type f ! -name README.md ! -name '*.py' -exec cp -n {} "$runs/corpus/" \;
  else
    for pattern in ${wanted[$target]:-*}; do
      find "$dir" -maxdepth 1 -type f -name "$pattern" -size -$((seed_max + 1))c -exec cp -n {} "$runs/corpus/" \;
    done
  fi
done

# The workbook target reads a workbook stream: those of the fixtures seed it.
if [ "$target" = xls ]; then
  for file in "$root"/tests/fixtures/xls/*.xls; do
    /usr/bin/python3 -c 'import sys, olefile; open(sys.argv[2], "wb").write(olefile.OleFileIO(sys.argv[1]).openstream("Workbook").read())' \
      "$file" "$runs/corpus/$(basename "$file" .xls).workbook"
  done
fi

# The .doc target reads the streams of a file in its own form.
if [ "$target" = doc ]; then
  /usr/bin/python3 "$root/fuzz/docseeds.py" "$root"/tests/fixtures/doc/*.doc "$runs/corpus"
fi

# The default schedule (entropic) spends most of each run weighing the features of the whole
# linked library; the plain one is many times faster here. Each run is bounded in time and memory
# so that a hang or a runaway allocation is a finding, not a stalled job.
options=(-entropic=0 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536
         -artifact_prefix="$runs/findings/" -print_final_stats=1)
# Undefined behaviour stops the run, so that it is a finding and not a line in the log. ASan's
# allocation stacks and its 256 MB quarantine of freed blocks (fresh pages for every allocation)
# are most of its cost on these inputs: a short stack and a quarantine larger than a small input's
# heap still catch every use after free within an input, and a finding replayed by hand (or by
# ./test) shows the whole stack. Options set by the caller come last and win.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="malloc_context_size=4:quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The targets that read by path write each input to a private folder in memory, removed when the
# run ends however it ends.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
TMPDIR=$(mktemp -d "$shm/fuzz-$target.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
trap 'exit 130' INT TERM
cd "$runs"
# Several workers run in fork mode, which shares what each finds and goes on after a finding. One
# worker has no one to share with, so it does not read the corpus folder again every second.
if [ "$workers" -gt 1 ]; then
  "$binary" "${options[@]}" -max_total_time="$seconds" -fork="$workers" -ignore_crashes=1 \
    -ignore_timeouts=1 -ignore_ooms=1 "$@" corpus
else
  "$binary" "${options[@]}" -max_total_time="$seconds" -reload=0 "$@" corpus
fi
