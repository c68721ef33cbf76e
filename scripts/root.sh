# How the scripts reach root, sourced by them: as root already, else through
# sudo, which is asked for a password only when it needs one.

# Sets as_root to the prefix that runs a command as root ("" for root, "sudo"
# otherwise); asks sudo for a password, once and here, only when sudo cannot
# run a command without one. Returns 1 when root cannot be had.
# (sudo -n true, not sudo -n -v: -v needs a password whenever any sudoers entry
# of the user does, even when another lets the user run everything without one.)
reach_root() {
  as_root=""
  [[ $(id -u) -eq 0 ]] && return 0
  as_root="sudo"
  command -v sudo >/dev/null || return 1
  sudo -n true 2>/dev/null && return 0
  sudo -v
}
