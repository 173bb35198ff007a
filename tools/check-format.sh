#!/bin/bash
# Checks that every C++ file follows .clang-format; prints what differs.
# Usage: tools/check-format.sh [file...]   (no files: the whole tree)
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$format" >/dev/null; then
    echo "check-format: $format not found (apt-get install clang-format-14)" >&2
    exit 2
fi
if [ $# -eq 0 ]; then
    mapfile -t files < <(find src tests bench fuzz tools web -name '*.cpp' -o -name '*.h' | sort)
else
    files=("$@")
fi
failed=0
for file in "${files[@]}"; do
    "$format" --dry-run --Werror "$file" || failed=1
done
if [ $failed -ne 0 ]; then
    echo "check-format: files differ from .clang-format; fix them with $format -i FILE" >&2
fi
exit $failed
