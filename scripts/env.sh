# Sourced by the build scripts: compiler cache settings that let fresh clones in other folders
# hit the cache of earlier builds. The units that compile eight files at once name their files by
# absolute path, so those hit only in the folder that built them.
ZT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$ZT_ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
