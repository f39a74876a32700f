# Sourced by the build scripts. ccache hits across checkouts in other folders (CI builds a fresh
# clone elsewhere), and also for sources compiled with a precompiled header, which ccache
# refuses to cache unless told that the header's defines and time macros may be trusted.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
