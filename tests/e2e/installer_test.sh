#!/bin/bash
# Runs the installer's end-to-end test in a Wine prefix made fresh for it, so
# that nothing an earlier test or install left can hide what the setup
# program does or leaves behind.
# usage: installer_test.sh SOURCE_DIR PREFIX TEST_EXE SETUP_EXE
set -u
source_dir=$1 prefix=$2 test_exe=$3 setup=$4
rm -rf "$prefix" "$prefix.lock" "$prefix.log"
TORVANE_SETUP="Z:${setup//\//\\}" "$source_dir/tools/wine-run" --prefix "$prefix" "$test_exe"
