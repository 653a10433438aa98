#!/bin/sh
# Runs the window tests of a sanitizer build and judges only the project's own code.
#
# The display libraries (X, Mesa and what it loads and unloads again, D-Bus) keep memory until the
# process ends, and which of them are there depends on the packages of the machine. So every report
# of the sanitizers is written to a file instead of failing the process at exit, and afterwards:
#   - any AddressSanitizer error fails the run;
#   - a leak fails the run when a frame of its stack lies in a source file of the project;
#   - a leak whose whole stack lies outside the project is counted out, with a line saying so.
#
# Usage: judge-leaks.sh SOURCE_DIR COMMAND [ARG...]
set -u
source_dir=$1
shift
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
# exitcode=0 keeps a report from changing the exit status of the process that wrote it; the files
# are read below instead.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}log_path=$reports/report:exitcode=0"
"$@"
status=$?
[ "$status" -eq 77 ] && exit 77

set -- "$reports"/report.*
[ -e "$1" ] || exit "$status"
awk -v src="$source_dir/" '
  # A symbolized frame names its source file after a space; an unsymbolized one shows its module in
  # brackets, which may lie in the build folder without being code of the project.
  function own(line) { return index(line, " " src) > 0 }
  function close_leak() {
    if (leak == "") return
    if (is_own) { printf "%s\n", leak; own_leaks++ } else outside++
    leak = ""
  }
  FNR == 1 { close_leak(); in_error = 0 }
  /ERROR: AddressSanitizer/ { errors++; in_error = 1 }
  in_error { print; next }
  /^(Direct|Indirect) leak of / { close_leak(); leak = $0; is_own = 0; next }
  leak != "" && /^ *#[0-9]+ / { leak = leak "\n" $0; if (own($0)) is_own = 1; next }
  { close_leak() }
  END {
    close_leak()
    if (outside) printf "judge-leaks: %d leak(s) with no frame in the project counted out\n", outside
    if (own_leaks) printf "judge-leaks: %d leak(s) of the project\n", own_leaks
    exit (errors || own_leaks) ? 1 : 0
  }
' "$@"
judged=$?
[ "$status" -ne 0 ] && exit "$status"
exit "$judged"
