/*
 * Replays stored fuzz inputs through the program's fuzz entry points. Each test hands
 * kbtest::ReplayCorpus a fixture directory and the matching KbFuzz function, and requires the
 * unsigned result to be above zero, so a zero result fails that test.
 */
#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

// Every seed and every input a fuzzer once found is replayed here, so the
// sanitizer build checks them on each run.
TEST(FuzzReplay, Ini)
{
    // KB_FIXTURES_DIR must expand to a string literal, because the path is joined by
    // adjacent-literal concatenation at compile time: a directory literal followed by "/fuzz/ini"
    // becomes one string.
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/ini", KbFuzzIni), 0u);
}

TEST(FuzzReplay, Fnd)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/fnd", KbFuzzFnd), 0u);
}

TEST(FuzzReplay, DXFGroups)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/dxfgroups", KbFuzzDXFGroups), 0u);
}

TEST(FuzzReplay, LayerSection)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/layersection", KbFuzzLayerSection), 0u);
}

TEST(FuzzReplay, Stl)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/stl", KbFuzzStl), 0u);
}

TEST(FuzzReplay, EntityRecord)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/entityrecord", KbFuzzEntityRecord), 0u);
}

TEST(FuzzReplay, BitmapRecord)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/bitmaprecord", KbFuzzBitmapRecord), 0u);
}

TEST(FuzzReplay, Document)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/document", KbFuzzDocument), 0u);
}

TEST(FuzzReplay, DXFImport)
{
    // In every test here, the directory is the entry function's suffix in lower case, as DXFImport
    // becomes "dxfimport". A new entry point follows the same pattern with its own test and
    // directory.
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/dxfimport", KbFuzzDXFImport), 0u);
}

TEST(FuzzReplay, Svg)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/svg", KbFuzzSvg), 0u);
}

TEST(FuzzReplay, ImageResolution)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/imageresolution", KbFuzzImageResolution), 0u);
}

TEST(FuzzReplay, ImageExtent)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/imageextent", KbFuzzImageExtent), 0u);
}

TEST(FuzzReplay, GCode)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/gcode", KbFuzzGCode), 0u);
}

TEST(FuzzReplay, GCodeText)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/gcodetext", KbFuzzGCodeText), 0u);
}

TEST(FuzzReplay, ToolLibrary)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/toollibrary", KbFuzzToolLibrary), 0u);
}

TEST(FuzzReplay, OperationParameters)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/operationparameters", KbFuzzOperationParameters), 0u);
}

TEST(FuzzReplay, Operations)
{
    EXPECT_GT(kbtest::ReplayCorpus(KB_FIXTURES_DIR "/fuzz/operations", KbFuzzOperations), 0u);
}
