# Shared by run.sh and test.sh: the Debian packages each needs, installed when missing, and the
# release build of the program.

# What the program and what it loads (libraries, plug-ins, filters) need to build and run.
KDW_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-svg-dev libfreetype-dev libfontconfig-dev zlib1g-dev fonts-liberation2
)
# What the tests need besides: the test framework, clang for the fuzz targets, and the outside tools
# the tests compare our files with (wmf2svg maps text to the URW fonts, which libwmf only recommends),
# and the X server and client library of the editor's smoke test and the property-sheet screenshots.
KDW_TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3 python3-olefile python3-pil python3-ezdxf python3-shapely libgsf-bin libwmf-bin fonts-urw-base35 poppler-utils
  xvfb xauth python3-xlib
)

kdw_install() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

# The release build in build/: the program and what it loads, never the tests or benchmarks.
kdw_build_release() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKDW_TESTS=OFF -DKDW_BENCH=OFF >/dev/null
  cmake --build build -j "${KDW_JOBS:-$(nproc)}"
}
