#!/usr/bin/env bash
# CI stage, as root: build the Debian package, check it with lintian, install it
# with apt-get, run the installed programs (velkflame-render, then velkflame
# inside xscreensaver when that test is present), remove it and check that
# nothing of it is left.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "FAIL $*"; exit 1; }

bash scripts/deps.sh --package --lint
deb=$(bash scripts/package.sh | tail -1)
echo "package: $deb"

echo "== lintian"
# Everything lintian says is shown; only errors fail the stage.
lintian --display-info --pedantic --fail-on error "$deb" || fail "lintian reports errors"

echo "== install"
# Whatever happens below, the machine is left without the package.
trap 'dpkg -s velkflame >/dev/null 2>&1 && apt-get remove -y -qq velkflame >/dev/null' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$PWD/$deb"
[ "$(command -v velkflame-render)" = /usr/bin/velkflame-render ] || fail "velkflame-render is not /usr/bin/velkflame-render"
[ -x /usr/libexec/xscreensaver/velkflame ] || fail "no saver in /usr/libexec/xscreensaver"

echo "== the installed velkflame-render"
out=$(mktemp -d)
(cd "$out" && velkflame-render --seed 3 --size 64x48)
file "$out/flame-000.png" | grep -q "PNG image data, 64 x 48" || fail "no 64x48 PNG from velkflame-render"
rm -rf "$out"
echo "ok   velkflame-render wrote a 64x48 PNG"

if [ -f tests/host/xscreensaver_e2e.sh ]; then
    echo "== the installed velkflame inside xscreensaver"
    bash tests/host/xscreensaver_e2e.sh /usr/libexec/xscreensaver/velkflame
fi

echo "== remove"
apt-get remove -y -qq velkflame
left=$(ls -d /usr/bin/velkflame* /usr/libexec/xscreensaver/velkflame* /usr/share/man/man*/velkflame* \
    /usr/share/xscreensaver/config/velkflame* 2>/dev/null || true)
[ -z "$left" ] || fail "left after removal: $left"
echo "ok   nothing of the package is left"
