# Shared by the set-up scripts: each step prints one line, its output goes to
# a log, and a step that fails shows the end of its log and stops the script.
# Usage: step LOG "what is done" command args...
step_tag="${step_tag:-setup}"
step() {
  local log="$1" what="$2"; shift 2
  echo "$step_tag: $what"
  mkdir -p "$(dirname "$log")"
  if ! "$@" >"$log" 2>&1; then
    echo "$step_tag: failed: $what (command: $*); the end of $log:" >&2
    # Compiler and package-manager errors, without ninja's progress lines.
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" | tail -n 60 >&2
    exit 1
  fi
}

# apt-get as root or through sudo, waiting for other installers' locks.
apt_get() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 -y -q "$@"
}

# The Debian packages of this list that are not installed yet, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
