#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/setup-deps on made-up package lists: which packages a target wants, what another
# system is told, and the stamp that makes a later run a no-op until the list changes.
set -uo pipefail
setup_deps="$(dirname "$0")/setup-deps"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
passes=0 failures=0

check() {  # check WHAT CONDITION...
  local what=$1; shift
  if "$@"; then echo "ok $what"; passes=$((passes + 1)); else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

printf 'ID=fedora\nID_LIKE="rhel centos"\n' > "$dir/os-release"
cat > "$dir/packages" <<LIST
# package  targets     probe                          what needs it
sh-pkg     all         command:sh                     a shell
here-pkg   test,asan   file:$dir/os-*                 a file that is there
gone-pkg   test        command:q19-no-such-program    a program that is not
mod-pkg    bench       python:q19_no_such_module      a module that is not
LIST
run() {  # run TARGET...: setup-deps on the made-up list; its output in $out, status in $status
  out=$(Q19_PACKAGES_FILE="$dir/packages" Q19_OS_RELEASE="$dir/os-release" \
        "$setup_deps" --stamps "$dir/stamps" "$@" 2>&1)
  status=$?
}

run run
check "run wants only what every target needs, and finds it" test "$status" -eq 0 -a -z "$out"
check "a target that passed leaves its stamp" test -f "$dir/stamps/run"

run test
check "another system is told what is missing and stops" test "$status" -eq 1
check "the missing package is named with what needs it" grep -q "gone-pkg .*a program that is not" <<< "$out"
check "present packages are not named" test "$(grep -c -e sh-pkg -e here-pkg <<< "$out")" -eq 0
check "it says why it does not install" grep -q "not Debian or Ubuntu" <<< "$out"
check "a target that failed leaves no stamp" test ! -e "$dir/stamps/test"

run bench
check "a python module that is missing counts" grep -q "mod-pkg" <<< "$out"
check "packages of other targets are not asked for" test "$(grep -c gone-pkg <<< "$out")" -eq 0

run --check asan
check "--check passes when nothing is missing" test "$status" -eq 0

echo "gone-pkg   run   command:q19-no-such-program   now needed by run" >> "$dir/packages.new"
touch -d '2000-01-01' "$dir/stamps/run"
cat "$dir/packages.new" >> "$dir/packages"
run run
check "a changed list makes the stamp stale" test "$status" -eq 1

touch "$dir/stamps/run"
run run
check "a fresh stamp skips the check" test "$status" -eq 0 -a -z "$out"

run
check "no target is a usage error" test "$status" -eq 2

echo "$passes passed, $failures failed"
((failures == 0))
