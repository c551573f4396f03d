#!/bin/sh
# Self-test of scripts/class-sizes on a small tree made here: a member declared in its class and
# defined in a source file counts once, overloads by parameter count and by constness count
# each, members of nested classes count for the nested class, and the tests folder is not
# counted; the check fails above the limit and passes at it.
#
#   selftest.sh CHECKER WORK_DIR
set -u
checker=$1
work=$2
rm -rf "$work"
mkdir -p "$work/scripts" "$work/lib" "$work/tests" || exit 2
cp "$checker" "$work/scripts/class-sizes" || exit 2

{
    echo "#pragma once"
    echo "class Big"
    echo "{"
    echo "public:"
    i=1
    while [ $i -le 96 ]; do
        echo "    void member$i();"
        i=$((i + 1))
    done
    echo "    int value (int a, int b = 2) const;"
    echo "    int value (int a);"
    echo "    int value (int a) const { return a; }"
    echo "    template <typename T, typename U> void pair (std::map<T, U> m, int (*f) (int, int));"
    echo "    void braced (std::array<int, 2> a = { 1, 2 });"
    echo "    struct Inner"
    echo "    {"
    echo "        void innerOne();"
    echo "        void innerTwo() {}"
    echo "    };"
    echo "};"
} >"$work/lib/Big.h"
{
    echo '#include "lib/Big.h"'
    i=1
    while [ $i -le 96 ]; do
        echo "void Big::member$i() {}"
        i=$((i + 1))
    done
    echo "int Big::value (int a, int b) const { return a + b; }"
    echo "int Big::value (int x) { return x; }"
    echo "void Big::braced (std::array<int, 2>) {}"
    echo "void Big::Inner::innerOne() {}"
} >"$work/lib/Big.cpp"
{
    echo "class TestOnly"
    echo "{"
    i=1
    while [ $i -le 120 ]; do
        echo "    void t$i();"
        i=$((i + 1))
    done
    echo "};"
} >"$work/tests/TestOnly.h"
(cd "$work" && git init -q . && git add -A) || exit 2

status=0
# Big: 96 members, value three times (two parameters const, one, one const), pair, braced: 101.
out=$(sh "$work/scripts/class-sizes" 100 5 2>&1)
rc=$?
[ $rc -eq 1 ] || { echo "selftest: limit 100 gave status $rc, not 1"; status=1; }
echo "$out" | grep -qx "101 Big" || { echo "selftest: Big not counted 101:"; echo "$out"; status=1; }
echo "$out" | grep -qx "2 Big::Inner" || { echo "selftest: Big::Inner not counted 2:"; echo "$out"; status=1; }
echo "$out" | grep -q "TestOnly" && { echo "selftest: the tests folder was counted"; status=1; }
out=$(sh "$work/scripts/class-sizes" 101 5 2>&1)
rc=$?
[ $rc -eq 0 ] || { echo "selftest: limit 101 gave status $rc, not 0:"; echo "$out"; status=1; }
exit $status
