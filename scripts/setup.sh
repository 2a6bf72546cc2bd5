#!/usr/bin/env bash
# Sets Zarn up on a Debian or Ubuntu machine: installs what is missing, configures and builds.
#   scripts/setup.sh run    build, then launch the workbench
#   scripts/setup.sh test   build, then run every test (static check, sanitizer build, ctest)
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "$0")/.." && pwd)
# ZARN_JOBS and ZARN_TEST_JOBS limit the parallel builds and tests on a shared machine.
jobs=${ZARN_JOBS:-$(nproc 2>/dev/null || echo 2)}
test_jobs=${ZARN_TEST_JOBS:-$jobs}

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 libqscintilla2-qt6-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core fonts-liberation
  fp-utils fp-compiler libx11-dev flex
  libgraphviz-dev
)
if [ "$mode" = test ]; then
  packages+=(xvfb xauth openbox xdotool imagemagick x11-utils cppcheck desktop-file-utils shared-mime-info dpkg-dev neovim lintian poppler-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

configure_and_build() { # dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$root/$dir" -j"$jobs"
}

case "$mode" in
  run)
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec "$root/build/bin/zarn"
    ;;
  test)
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "$root/scripts/static-check.sh" "$root/build"
    configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON
    echo "== Tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp" \
      ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$test_jobs" -LE nosanitize
    echo "== Tests"
    ctest --test-dir "$root/build" --output-on-failure -j"$test_jobs"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
