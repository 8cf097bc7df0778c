#!/usr/bin/env bash
# The Windows builds: 32-bit compiled and linked only (this host cannot run
# 32-bit code), 64-bit also run end to end under Wine with one private prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

# The documented command builds both, strips them and checks their imports.
for arch in i686 x86_64; do
  bash scripts/build-windows.sh "$arch" -DVELMARON_WERROR=ON
done
# Both carry the version resource and the manifest; the 64-bit one is read
# back through the Windows API under Wine below.
bash scripts/helpers/check-windows-resources.sh build/win32/velmaron.exe

wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine)
server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

export WINEPREFIX=$root/build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# Wine's own background processes keep the locale they start with and write it
# to the prefix's registry; starting them in the suite's usual locale keeps a
# late one from turning a test's German settings into English.
export LC_ALL=de_DE.UTF-8 TZ=Europe/Berlin
mkdir -p "$WINEPREFIX"
# The server lives for the whole suite so that each run starts in a fraction
# of a second; it and its helpers must not hold our output open afterwards.
trap '"$server" -k >/dev/null 2>&1 || true' EXIT
start=$SECONDS
# A server left over from an interrupted run of this prefix would refuse -p.
"$server" -k >/dev/null 2>&1 || true
"$wine" wineboot --init >"$root/build/wineboot.log" 2>&1 </dev/null
# wineboot returns while the services it restarts are still starting; on a
# busy machine they would go on writing to the prefix during the first tests.
# The server ends once the last of them is done (bounded, should one hang).
timeout 300 "$server" -w || { echo "wineboot's helpers still ran after 300 s; stopped" >&2; "$server" -k || true; }
"$server" -p >/dev/null 2>&1 </dev/null
# Without a display, the desktop process that a beep asks for fails to start
# after waiting up to 10 s each time; console programs do not need it.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;explorer.exe=d"
echo "wine prefix ready in $((SECONDS - start)) s"
# The helpers of this server session start now, in the suite's usual locale;
# the harness waits for them to settle before its first run.
"$wine" cmd /c exit </dev/null
bash scripts/helpers/check-windows-resources.sh build/win64/velmaron.exe "$wine"

# VELMARON_WINE_TESTS may name fewer tests (unittest names), as the stress
# script does to leave out the slow 8 and 16 MiB piped lines.
read -r -a wine_tests <<<"${VELMARON_WINE_TESTS:-test_cli test_command_line test_windows test_windows_any_name test_windows_swap test_windows_walk test_faults test_piped_input test_locale_text test_windows_journal}"
cd tests/e2e
VELMARON_BIN=$root/build/win64/velmaron.exe VELMARON_RUNNER=$wine VELMARON_TARGET=win32 \
  python3 -m unittest -v "${wine_tests[@]}"
echo "end-to-end under wine: $((SECONDS - start)) s"

# Names in every script and paths past 260 and 1,000 characters, read back as
# a console and as a redirected output get them.
VELMARON_BIN=$root/build/win64/velmaron.exe VELMARON_RUNNER=$wine VELMARON_TARGET=win32 \
  python3 -m unittest -v test_windows_names
echo "names under wine: $((SECONDS - start)) s"

# The downloads: reproducible exes, zips, sums and manifests; the exe from its zip runs.
cd "$root"
VELMARON_WINE=$wine bash scripts/helpers/check-windows-package.sh -DVELMARON_WERROR=ON
