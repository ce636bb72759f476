# shellcheck shell=bash
# Sourced by the test scripts: the Debian packages a stage misses, installed in one apt-get run
# as root or through sudo.
#
#   need WHAT PACKAGE...    the PACKAGEs are wanted when WHAT is missing: a command on PATH, or
#                           an absolute path (a glob matches when any file matches it)
#   install_missing STAGE   installs the wanted packages; stops the script when it cannot
#
# Only what a stage names is installed (no recommended packages): they are not needed, they take
# space, and one of them (luit, recommended by xterm) breaks a package another stage needs
# (x11-utils, which Chromium depends on). Another apt run holding the package lock is waited
# for, up to ten minutes.

MISSING_PACKAGES=()
APT_LOCK_SECONDS=600

need() {
  local what=$1
  shift
  if [[ $what == /* ]]; then
    compgen -G "$what" >/dev/null && return 0
  else
    command -v "$what" >/dev/null && return 0
  fi
  MISSING_PACKAGES+=("$@")
}

install_missing() {
  ((${#MISSING_PACKAGES[@]})) || return 0
  echo "installing: ${MISSING_PACKAGES[*]}"
  APT=(env DEBIAN_FRONTEND=noninteractive apt-get -qq -o "DPkg::Lock::Timeout=$APT_LOCK_SECONDS")
  [[ $(id -u) -eq 0 ]] || APT=(sudo "${APT[@]}")
  if ! update_package_lists ||
    ! "${APT[@]}" install -y --no-install-recommends "${MISSING_PACKAGES[@]}"; then
    echo "$1: could not install ${MISSING_PACKAGES[*]}: its tests did not run" >&2
    exit 1
  fi
  MISSING_PACKAGES=()
}

# The lock of the package lists is not one that DPkg::Lock::Timeout waits for: an update that
# finds it held is tried again.
update_package_lists() {
  local deadline=$((SECONDS + APT_LOCK_SECONDS)) errors
  while :; do
    errors=$("${APT[@]}" update 2>&1 >/dev/null) && return 0
    if [[ $errors != *"Could not get lock"* ]] || ((SECONDS > deadline)); then
      echo "$errors" >&2
      return 1
    fi
    sleep 2
  done
}
