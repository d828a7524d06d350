#!/usr/bin/env bash
# Seeds each fuzz target's corpus from the packaged data and the committed
# seeds, then runs the targets one after another for SECONDS each.
#   fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:-60}
shift $(( $# > 1 ? 2 : 1 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_save fuzz_records fuzz_ai_data fuzz_template fuzz_text)
fi

seed() {
  local target=$1 corpus=$2
  mkdir -p "$corpus"
  if [ -d "fuzz/seeds/$target" ]; then
    cp -n fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  fi
  case $target in
    fuzz_records)
      # One map of every packaged title-data record, as the back end hands it over.
      python3 - "$corpus/title_data.json" <<'PY'
import json, pathlib, sys
folder = pathlib.Path("data/backend/TitleData")
records = {p.stem: p.read_text() for p in sorted(folder.glob("*.json"))}
pathlib.Path(sys.argv[1]).write_text(json.dumps(records))
PY
      ;;
    fuzz_ai_data) cp -n data/backend/TitleData/AIData_1.0.json "$corpus"/ ;;
    fuzz_template)
      find data -name '*.json' -size -64k -print0 |
        while IFS= read -r -d '' f; do cp -n "$f" "$corpus/$(echo "$f" | tr / _)"; done ;;
  esac
}

status=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$target"
  seed "$target" "$corpus"
  mkdir -p "$build/fuzz/artifacts"
  echo "== $target: $seconds s"
  "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=262144 -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$target-" \
    || status=1
done
exit $status
