# Debian packages the project builds and runs with; sourced by test.sh and run.sh.
PACKAGES=(build-essential cmake ninja-build pkg-config git libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libfontconfig-dev
  libgl-dev libgl1-mesa-dri xvfb xauth fonts-dejavu-core fonts-liberation2)

need_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}
