# Sourced by the build scripts: compiler cache settings that let fresh clones in other folders
# hit the cache of earlier builds. The units that compile eight files at once name their files by
# absolute path, so those hit only in the folder that built them.
ZT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$ZT_ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
# One compiler for every tree: the sanitizer tree needs clang, and clang builds the Release tree
# (program and test programs) in a little over half the processor time gcc takes.
ZT_COMPILERS=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
