# Installs the Debian packages the build and the tests need, when missing.
VEYRA_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libdb5.3++-dev db5.3-util
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
  dpkg-dev lintian desktop-file-utils)
# The fuzzing build: clang and its runtime libraries, libFuzzer among them.
VEYRA_FUZZ_PACKAGES=(clang libclang-rt-dev)

# With no arguments, the packages of the build and the tests.
veyra_ensure_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${VEYRA_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds into $VEYRA_BUILD_DIR (default build/).
veyra_build() {
  local dir="${VEYRA_BUILD_DIR:-build}"
  cmake -S . -B "$dir" -G Ninja ${VEYRA_CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j "$(nproc)" "$@"
}
