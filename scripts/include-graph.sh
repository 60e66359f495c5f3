#!/usr/bin/env bash
# Prints the folder include graph of src/ as "from -> to" lines (platform
# folders as platform/<name>, game folders by their top folder) and fails when
#   - the platform folders include each other in a cycle, or
#   - a platform folder includes a game folder.
# The game folders' own edges are printed too; the game is one layer above the
# platform and its folders are not levelled against each other.
# usage: include-graph.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/src"

# One awk pass: "file include" pairs in, "from to" folder pairs out.
edges=$(grep -rHo '^#include "[^"]*/[^"]*"' --include='*.hpp' --include='*.cpp' . |
  sed 's|^\./||; s|:#include "| |; s|"$||' |
  awk 'function folder(p,  n, a) { n = split(p, a, "/"); return a[1] == "platform" ? a[1] "/" a[2] : a[1] }
       { if (split($1, f, "/") < 2) next; from = folder($1); to = folder($2); if (from != to) print from, to }' |
  sort -u)

sed 's/ / -> /' <<<"$edges"

status=0
up=$(grep '^platform/' <<<"$edges" | grep -v ' platform/' || true)
if [[ -n "$up" ]]; then
  echo "FAIL: the platform includes game code:"; sed 's/^/  /' <<<"$up"; status=1
fi
if ! grep '^platform/.* platform/' <<<"$edges" | tsort >/dev/null 2>/tmp/include-graph.$$; then
  echo "FAIL: the platform folders include each other in a cycle:"; sed 's/^/  /' /tmp/include-graph.$$; status=1
fi
rm -f /tmp/include-graph.$$
exit $status
