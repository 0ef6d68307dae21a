// The object that carries the test programs' precompiled header (cmake/RunnerTests.cmake): the
// header is built with this file's flags, which are the test programs' own.
#include <gtest/gtest.h>
