#!/usr/bin/env bash
# The copies of a hot path compiled for the higher code levels must define
# nothing but their own entry points: an inline function they left behind
# (a weak symbol) could be the copy the linker keeps for everyone, and run
# AVX2 code on a machine without it.
set -euo pipefail
[ "$#" -gt 0 ] || { echo "no level objects given"; exit 1; }
status=0
for obj in "$@"; do
  # Defined global symbols other than plain functions and data: weak (W, V),
  # unique (u) and indirect (i) ones. The type information of a function
  # type, which UndefinedBehaviorSanitizer's call checks emit, is data that
  # the type alone makes, the same in every object.
  symbols=$(nm -C --defined-only -g "$obj")  # fails, and so the test, if it cannot
  bad=$(awk '$2 ~ /^[WVui]$/ && $3 !~ /^DW\.ref\./ && !($2 == "V" && $3 == "typeinfo")' <<<"$symbols")
  if [ -n "$bad" ]; then
    echo "$obj defines shared symbols:"
    echo "$bad"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$# level objects define only their entry points"
exit "$status"
