#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The product's version is written once, in CMakeLists.txt's project(); the build hands it to
# the programs, their Windows resources, the manual pages, the packages and the MSI. Two files
# must name it themselves, since their tools read them outside any build: debian/changelog
# (its newest entry, the Debian revision left aside) and the AppStream metadata (its newest
# release). This fails, naming the file, while either lags, and while a manual page types a
# version instead of @PROJECT_VERSION@.
# Usage: scripts/check-version.sh
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n -E 's/^project\(lreset VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "check-version: no project(lreset VERSION ...) in CMakeLists.txt" >&2; exit 1; }

failed=0
changelog=$(sed -n -E '1s/^lreset \(([^)]+)\).*/\1/p' debian/changelog)
if [[ ${changelog%-*} != "$version" ]]; then
    echo "check-version: debian/changelog's newest entry is ${changelog:-unreadable}, not $version" >&2
    failed=1
fi
metainfo=resources/org.lreset.lreset.metainfo.xml
# Read whole first: a file that cannot be read ends the check here (set -e), not as "missing".
metadata=$(<"$metainfo")
release=""
[[ $metadata =~ \<release\ version=\"([^\"]*)\" ]] && release=${BASH_REMATCH[1]}
if [[ $release != "$version" ]]; then
    echo "check-version: $metainfo's newest release is ${release:-missing}, not $version" >&2
    failed=1
fi
for page in src/qt/lreset.1 tools/lyrano-reg/lyrano-reg.1; do
    IFS= read -r title <"$page"
    if [[ $title != *'"lreset @PROJECT_VERSION@"'* ]]; then
        echo "check-version: $page's title line does not name the version as @PROJECT_VERSION@" >&2
        failed=1
    fi
done
((failed == 0)) && echo "check-version: $version everywhere"
exit "$failed"
