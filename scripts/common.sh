# Shared by run.sh and test.sh: installs what is missing, configures, builds.
set -euo pipefail

ZVT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the build and the program need.
ZVT_PACKAGES=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev libgl-dev
  libqt6multimedia6 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libqt6sql6-sqlite libsodium-dev fonts-liberation python3
  qt6-httpserver-dev qt6-websockets-dev libqrcodegencpp-dev
  qt6-speech-dev qt6-declarative-dev qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng
  libmosquitto-dev mosquitto mosquitto-clients)

zvt_missing_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

# Installs the given packages when any is missing; never calls apt-get otherwise.
zvt_ensure_packages() {
  local missing
  missing="$(zvt_missing_packages "$@")"
  [ -z "$missing" ] && return 0
  echo "Installing: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}

# zvt_build BUILD_DIR BUILD_TYPE [extra cmake args...]
# Builds every target, or only ZVT_TARGET when it is set.
zvt_build() {
  local dir="$1" type="$2"
  shift 2
  cmake -S "$ZVT_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  # One job more than cores: the steps that wait on files (code generation,
  # links) overlap the compiles.
  cmake --build "$dir" -j "$(( $(nproc) + 1 ))" ${ZVT_TARGET:+--target "$ZVT_TARGET"}
}
