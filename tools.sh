# Shared by run.sh and test.sh: installs the Debian packages the build needs when they are missing.
KDW_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libfreetype-dev libfontconfig-dev zlib1g-dev fonts-liberation2
)
KDW_TEST_PACKAGES=(
  clang libclang-rt-14-dev python3 python3-olefile python3-pil libgsf-bin libwmf-bin fonts-urw-base35 poppler-utils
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
