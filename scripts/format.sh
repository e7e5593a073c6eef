#!/usr/bin/env bash
# Lays out the C++ sources with the house's .clang-format.
#   scripts/format.sh          rewrites every file that is not laid out
#   scripts/format.sh --check  changes nothing; lists those files and fails if there are any
# The layering test's fixture is left as it is: its line numbers are what that test checks.
set -euo pipefail

cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-16}
if ! command -v "$clang_format" >/dev/null; then
    echo "format: $clang_format is not installed (scripts/setup.sh installs it)" >&2
    exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:tests/layers/fixture/**')

if [[ "${1:-}" == --check ]]; then
    # clang-format names each file it would change in a "FILE:LINE:COL: error:" line.
    report=$(printf '%s\0' "${files[@]}" \
        | xargs -0 -n 32 -P "$(nproc)" "$clang_format" --dry-run --Werror 2>&1 >/dev/null || true)
    mapfile -t unformatted < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
    if ((${#unformatted[@]})); then
        printf 'not laid out by %s (run make format):\n' "$clang_format" >&2
        printf '  %s\n' "${unformatted[@]}" >&2
        exit 1
    fi
    if grep -q . <<<"$report"; then
        echo "$report" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files laid out"
    exit 0
fi

printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" "$clang_format" -i
