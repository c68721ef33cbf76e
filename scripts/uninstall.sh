#!/usr/bin/env bash
# Removes what `cmake --install` put under its prefix, as the build tree's
# install_manifest.txt lists it, then each folder the install made that is
# left empty (share/doc/velkflame, libexec/xscreensaver, the icon sizes, ...).
# The prefix's own folders stay, empty or not: bin, sbin, lib, include, etc,
# games, src, share and the man folders, as a fresh system has them.
#   sudo bash scripts/uninstall.sh [BUILD_DIR]   (default: build)
set -euo pipefail

build=${1:-build}
manifest=$build/install_manifest.txt
[[ -f $manifest ]] || { echo "uninstall.sh: no $manifest: nothing was installed from $build" >&2; exit 1; }

# Whether a folder is one that a prefix has of its own, by its name.
standard() {
  case "$(basename "$1")" in
    bin | sbin | lib | include | etc | games | man | src | share) return 0 ;;
    *) return 1 ;;
  esac
}

folders=()
while IFS= read -r file || [[ -n $file ]]; do # the last line has no newline
  [[ -n $file ]] || continue
  rm -f -- "$file"
  folders+=("$(dirname "$file")")
done <"$manifest"

# Deepest first, so that a folder emptied by its children's removal goes too.
while IFS= read -r folder; do
  while [[ -d $folder ]] && ! standard "$folder" && rmdir -- "$folder" 2>/dev/null; do
    folder=$(dirname "$folder")
  done
done < <(printf '%s\n' "${folders[@]}" | sort -u -r)
echo "uninstall.sh: removed $(grep -c . "$manifest") files and the folders they leave empty"
