// SPDX-License-Identifier: MIT
// The main of a window test program: the tests run inside lreset's own application object,
// so they see its failure display, tooltip timing and icon as the program does.
#pragma once

#include <QtTest>

#include "TApplication.h"

#define LRESET_TEST_MAIN(TestClass)              \
    int main(int argc, char* argv[]) {           \
        TApplication app(argc, argv);            \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestClass test;                          \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&test, argc, argv);  \
    }
