# The results file of a benchmark, sourced by scripts/bench.sh: what the
# benchmark printed from its summary on, with when, where and on what it
# ran, so that the docs quote figures measured rather than typed.

# What this tree is, read once before any results file is written (those
# would make the tree look changed): sets bench_revision.
bench_results_revision() { # root
  local root=$1 sha branch changed
  sha=$(git -C "$root" rev-parse --short HEAD 2>/dev/null) || { bench_revision="(not a git tree)"; return; }
  branch=$(git -C "$root" rev-parse --abbrev-ref HEAD 2>/dev/null)
  # Results files written by an earlier run change no figure.
  changed=$(git -C "$root" status --porcelain --untracked-files=no -- . ':(exclude)docs/benchmarks' 2>/dev/null)
  bench_revision="\`$sha\` on \`$branch\`, \"$(bench_subject "$root" HEAD)\""
  [ -n "$changed" ] && bench_revision+=", with uncommitted changes"
}

# A commit's subject, cut to fit a table's cell.
bench_subject() { # root rev
  local subject
  subject=$(git -C "$1" log -1 --format=%s "$2" | tr '|`' "/'")
  [ ${#subject} -gt 60 ] && subject="${subject:0:60}…"
  printf '%s' "$subject"
}

bench_results_machine() {
  local cpu memory os
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
  memory=$(awk '/^MemTotal:/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
  os=$(. /etc/os-release 2>/dev/null && echo "$PRETTY_NAME")
  echo "$(nproc) cores${cpu:+ ($cpu)}, $memory of memory, ${os:-Linux}, kernel $(uname -r)"
}

# The summary a benchmark prints after its own lines: from its first
# heading ("== ..." or "=== ...") to the end.
bench_summary() { # output-file
  awk 'found || /^==/ { found = 1; print }' "$1" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

# One side's line of the run table.
bench_side_line() { # logs/name.side label
  local base=$1 label=$2 load_before load_after
  [ -e "$base.status" ] || { echo "| $label | not run: no such benchmark there |"; return; }
  read -r load_before load_after < "$base.load"
  echo "| $label | started $(cat "$base.started"); load average (1 min) $load_before before, $load_after after; exit status $(cat "$base.status") |"
}

# The summary in a code block, or what stands in its place.
bench_summary_block() { # logs/name.side
  local base=$1
  if [ ! -e "$base.out" ]; then
    echo "Not run: no such benchmark there."
  elif [ -s "$base.summary" ]; then
    printf '```text\n'
    cat "$base.summary"
    printf '```\n'
  else
    echo "No summary: the benchmark ended (exit status $(cat "$base.status")) before printing one; see its output."
  fi
}

# write_bench_results FILE NAME LOGS COMMAND ROOT [REV SHA]
write_bench_results() {
  local file=$1 name=$2 logs=$3 command=$4 root=$5 rev=${6:-} sha=${7:-}
  local before=$logs/$name.before after=$logs/$name.after
  [ -n "${bench_revision:-}" ] || bench_results_revision "$root"
  local side
  for side in "$before" "$after"; do
    [ -e "$side.out" ] && bench_summary "$side.out" > "$side.summary"
  done
  {
    echo "# bench_$name: results"
    echo
    echo "Written by \`scripts/bench.sh\` at the end of its run of \`bench_$name\`, and overwritten by"
    echo "each run of it: figures measured, never typed. What the benchmark measures and its targets:"
    echo "[benchmarks](../benchmarks.md)."
    echo
    echo "| | |"
    echo "|---|---|"
    echo "| command | \`$command\` |"
    echo "| this tree | $bench_revision |"
    echo "| machine | $(bench_results_machine) |"
    if [ -n "$sha" ]; then
      echo "| before | \`$rev\` = \`$(git -C "$root" rev-parse --short "$sha")\`, \"$(bench_subject "$root" "$sha")\", built apart |"
      bench_side_line "$before" "before, run"
      bench_side_line "$after" "after, run"
    else
      bench_side_line "$after" "run"
    fi
    echo
    if [ -z "$sha" ]; then
      echo "## Summary"
      echo
      bench_summary_block "$after"
    elif [ -s "$before.summary" ] && [ -s "$after.summary" ] \
        && [ "$(wc -l < "$before.summary")" -eq "$(wc -l < "$after.summary")" ]; then
      echo "## Before and after"
      echo
      echo "Each line of the summary as \`$rev\` printed it (before) above the same line as this tree printed it"
      echo "(after); a line both printed alike is shown once."
      echo
      printf '```text\n'
      awk 'NR == FNR { before[FNR] = $0; next }
           before[FNR] == $0 { print ($0 == "" ? "" : "        " $0); next }
           { print "before  " before[FNR]; print "after   " $0 }' "$before.summary" "$after.summary"
      printf '```\n'
    else
      echo "## Before: \`$rev\`"
      echo
      bench_summary_block "$before"
      echo
      echo "## After: this tree"
      echo
      bench_summary_block "$after"
    fi
  } > "$file.tmp" && mv "$file.tmp" "$file"
}
