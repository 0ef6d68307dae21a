# Shared by ./check and ./play: Debian packages and the build.

RUNNER_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld clang-format
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libfreetype-dev fonts-dejavu-core
  libjson-c-dev libpcre3-dev libzip-dev zipcmp zipmerge ziptool libbox2d-dev
  libvorbisidec-dev libogg-dev libmpg123-dev libcurl4-openssl-dev libsdl2-dev libx11-dev
  libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  googletest libgtest-dev libgmock-dev xvfb xauth xdotool locales openssl
)

runner_install_packages() {
  # One query for every package: a query each cost ./play seconds of a busy machine's time.
  local missing=() installed
  installed=$(dpkg-query -W -f='${Status} ${Package}\n' "${RUNNER_PACKAGES[@]}" 2>/dev/null |
    sed -n 's/^install ok installed //p' | sed 's/:.*//') || true
  for p in "${RUNNER_PACKAGES[@]}"; do
    [[ $'\n'"$installed"$'\n' == *$'\n'"$p"$'\n'* ]] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# A comma-decimal locale for the tests that check number conversions ignore the user's locale:
# made once into <build folder>/locale (no root needed; build/ unless another folder is named)
# when the system has no de_DE.UTF-8 of its own.
runner_test_locale() {
  local dir="${1:-build}/locale"
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  [ -d "$dir/de_DE.UTF-8" ] && return 0
  command -v localedef >/dev/null || return 0
  echo "Making the tests' comma-decimal locale (de_DE.UTF-8) in $dir..."
  mkdir -p "$dir"
  localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8" >/dev/null 2>&1 || rm -rf "$dir/de_DE.UTF-8"
  return 0
}

# Builds the targets named (everything when none is named), on every core unless
# CMAKE_BUILD_PARALLEL_LEVEL says how many jobs (cmake reads it itself). The tests' locale is made
# only for a whole build, which holds the tests.
runner_build() {
  # A configured build folder of the same build type is left to Ninja, which configures again
  # itself when a CMake file or a globbed folder changed (configuring anew took seconds each time).
  if [ ! -f build/build.ninja ] ||
    ! grep -qxF "CMAKE_BUILD_TYPE:STRING=${BUILD_TYPE:-Release}" build/CMakeCache.txt 2>/dev/null; then
    echo "Configuring the ${BUILD_TYPE:-Release} build in build/ (cmake: finding the compiler and the libraries)..."
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
  fi
  [ $# -eq 0 ] && runner_test_locale
  local targets=() jobs=(-j "$(nproc)")
  [ $# -gt 0 ] && targets=(--target "$@")
  [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && jobs=()
  cmake --build build "${jobs[@]}" "${targets[@]}"
}
