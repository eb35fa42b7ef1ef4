#!/usr/bin/env bash
# Drives the completion function as bash does (COMP_WORDS, COMP_CWORD) for a
# table of command lines and compares COMPREPLY, sorted, with what a user
# must see. Usage: completion_test.sh PATH/TO/data/completion/norvale
set -uo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A stand-in norvale: the real list's format, with names holding spaces,
# brackets and a slash.
mkdir -p "$work/bin" "$work/files/My Videos" "$work/files/empty"
cat >"$work/bin/norvale" <<'STUB'
#!/bin/sh
printf '%s\n' 'Apple|iPad' 'Apple|iPhone 7 and later' 'Sony|PlayStation 5 and PS4 Pro' \
  'Web / HTML5|HTML5 video (MP4)' 'Web / HTML5|YouTube upload'
STUB
chmod +x "$work/bin/norvale"
touch "$work/files/clip.MKV" "$work/files/clip.txt" "$work/files/holiday 2.mp4" "$work/files/notes"
PATH="$work/bin:$PATH"
cd "$work/files" || exit 1

# compopt only works while bash itself runs a completion; here it is a no-op.
compopt() { :; }
# shellcheck source=/dev/null
source "$script" || exit 1

failures=0
# check NAME EXPECTED WORD... : the last WORD is the one being completed;
# EXPECTED lists the replies, sorted, separated by ";".
check() {
  local name=$1 expected=$2
  shift 2
  COMP_WORDS=(norvale "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _norvale
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ';')
  if [[ $got != "$expected" ]]; then
    echo "FAIL $name: expected [$expected], got [$got]"
    failures=$((failures + 1))
  fi
}

check "option prefix" "--device" --dev
check "options sharing a prefix" "--no-overwrite;--null" --n
check "device with spaces, escaped" 'iPad;iPhone\ 7\ and\ later' --device iP
check "device inside an open quote" 'iPhone 7 and later' --device '"iPhone'
check "devices of the maker given" 'HTML5\ video\ \(MP4\);YouTube\ upload' \
  --manufacturer 'Web\ /\ HTML5' --device ''
check "maker given quoted, as --opt=value" 'iPad;iPhone\ 7\ and\ later' \
  --manufacturer = '"Apple"' --device = ''
check "makers once each" 'Apple;Sony;Web\ /\ HTML5' --manufacturer ''
check "maker right after =" 'Web\ /\ HTML5' --manufacturer = W
check "video files in any case, folders" 'My Videos;clip.MKV;empty;holiday 2.mp4' ''
check "file prefix" 'clip.MKV' cl
check "output takes folders only" 'My Videos;empty' --headless --output ''
check "files-from takes any file" 'notes' --files-from no
check "report takes any file" 'notes' --report no
check "report" '--report' --rep
check "resume" '--resume' --resu
check "jobs" '1;10' --jobs 1
check "after -- an option is a file name" '' -- --dev

if ((failures)); then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "all completion cases passed"
