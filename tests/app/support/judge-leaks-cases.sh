#!/bin/sh
# Holds app/judge-leaks.sh to its promise with made-up sanitizer reports: a leak with a frame in the
# project's sources, or any AddressSanitizer error, fails the run; a leak wholly inside the system's
# libraries is counted out; the exit status of the command under it is kept.
# Usage: judge-leaks-cases.sh JUDGE SOURCE_DIR
set -u
judge=$1
src=$2
failures=0

# Runs the judge on a command that writes REPORT where the sanitizers would and exits with CODE;
# fails the case unless the judge exits with WANT.
check() {
  name=$1 report=$2 code=$3 want=$4
  out=$(REPORT="$report" CODE="$code" sh "$judge" "$src" sh -c '
    path=$(printf "%s" "$LSAN_OPTIONS" | tr ":" "\n" | sed -n "s/^log_path=//p")
    [ -n "$REPORT" ] && printf "%b" "$REPORT" > "$path.4242"
    exit "$CODE"')
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $name: exit $got, wanted $want"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

outside="Direct leak of 64 byte(s) in 1 object(s) allocated from:\n    #0 0x7f in malloc (/usr/lib/x86_64-linux-gnu/libasan.so.8+0xbd)\n    #1 0x7f  (<unknown module>)\n    #2 0x7f in _XlcCreateLC (/usr/lib/x86_64-linux-gnu/libX11.so.6+0x4f)\n\n"
ours="Direct leak of 32 byte(s) in 1 object(s) allocated from:\n    #0 0x7f in operator new(unsigned long) (/usr/lib/x86_64-linux-gnu/libasan.so.8+0xdb)\n    #1 0x55 in app::SdlPainter::text(int) $src/app/SdlPainter.cpp:120\n    #2 0x7f in SDL_RenderPresent (/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0+0x1a)\n\n"
built="Direct leak of 32 byte(s) in 1 object(s) allocated from:\n    #0 0x7f in malloc (/usr/lib/x86_64-linux-gnu/libasan.so.8+0xbd)\n    #1 0x55  ($src/build-asan/app/ludo+0x1234)\n\n"
error="==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010\n    #0 0x55 in main (/usr/lib/libfoo.so+0x10)\n"

check "no report"                         ""               0 0
check "a leak inside system libraries"    "$outside"       0 0
check "a leak through the project"        "$outside$ours"  0 1
check "an unsymbolized frame of a binary" "$built"         0 0
check "an AddressSanitizer error"         "$error"         0 1
check "the command's own failure"         "$outside"       3 3
check "a skipped run"                     ""              77 77
[ "$failures" -eq 0 ]
