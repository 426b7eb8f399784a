#!/usr/bin/env bash
# Builds Cardine's Debian package with CPack from the build folder (build/
# or $CARDINE_BUILD_DIR, brought up to date first: a build already done is
# reused) into <build>/package/, then checks what it holds: the versions
# agree, the menu entry (desktop-file-validate), the AppStream metadata
# with its entry and icons (appstreamcli, without network) and the package
# (lintian; an error fails). Prints the package's path on its last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}
out=$build/package

"$root/scripts/install-deps.sh" package >&2
mkdir -p "$out"
if ! "$root/scripts/build.sh" >"$out/build.log" 2>&1; then
  cat "$out/build.log" >&2
  echo "package.sh: the build failed" >&2
  exit 1
fi

rm -f "$out"/*.deb
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  echo "package.sh: cpack failed" >&2
  exit 1
fi
debs=("$out"/*.deb)
deb=${debs[0]}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# One version everywhere: the project's (CMakeLists.txt), the changelog's,
# the metadata's latest release and the manual pages'.
version=$(dpkg-deb -f "$deb" Version)
changelog=$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root"/packaging/*.metainfo.xml | head -n 1)
[ "$changelog" = "$version" ] || fail "packaging/changelog is at $changelog, the project at $version"
[ "$release" = "$version" ] || fail "the metainfo's latest release is $release, the project at $version"
for page in "$root"/packaging/man/*.1; do
  grep -q "^\.TH .*\"Cardine $version\"" "$page" || fail "$page does not say Cardine $version"
done

for file in usr/bin/cardine usr/bin/cardine-db usr/share/man/man1/cardine.1.gz usr/share/man/man1/cardine-db.1.gz \
            usr/share/doc/cardine/copyright usr/share/doc/cardine/changelog.gz; do
  [ -e "$tmp/$file" ] || fail "the package lacks /$file"
done

desktop-file-validate "$tmp"/usr/share/applications/*.desktop || fail "the menu entry is not valid"
appstreamcli validate-tree --no-net "$tmp" >&2 || fail "the AppStream metadata is not valid"
lintian --fail-on error "$deb" >&2 || fail "lintian found errors"

echo "$deb"
