// The tool libraries in force follow a change of unit: a setting naming the
// unit's default file of the tools folder names the other unit's, in
// whatever form it was written; a library of the user's own stays; the
// current library takes the new file at once, and an operation's tool is
// never touched.

#include "cam/tools/UnitToolLibraries.h"

#include "cam/tools/CurrentToolLibrary.h"
#include "cam/tools/LibreriaUtBase.h"
#include "core/settings/AppConfig.h"
#include "tests/cam/FakeToolPage.h"
#include "tests/cam/ToolBytes.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace UnitToolLibrariesTest {

using namespace kbtest;

// A configuration folder whose tools folder holds the six default files,
// each with tools named after its unit ("mm 1", "inch 1", ...), and
// settings that follow the unit as the program's start-up makes them.
struct UnitLibraries : ::testing::Test {
    UnitLibraries()
    {
        std::filesystem::create_directories(Dir.Path() / "tools");
        for (const char* unit : {"mm", "inch"}) {
            const std::string u = unit;
            WriteFileBytes(Tools + "Tools_" + u + ".tlb",
                           Concat({MillLibraryBytes(1, u + " 1", 3, 0), MillLibraryBytes(2, u + " 2", 6, 0)}));
            WriteFileBytes(Tools + "Lathe_" + u + ".rlb", Concat({LatheBytes(1, u + " 1", 0.4)}));
            WriteFileBytes(Tools + "Laser_" + u + ".llb", Concat({LaserBytes(u + " 1", 0.1)}));
        }
        Config.SetUnitListener([this](const std::string& left) { FollowUnitToolLibraries(Config, left); });
    }
    ~UnitLibraries() override { SetCurrentToolLibrary(nullptr); }

    TTempDir Dir;
    const std::string Tools = Dir.File("tools") + "/";
    TAppConfig Config{Dir.Path().string()};
    TToolLanguage Language;
    TRecordingNotifier Notifier;
    // The current library's views: they outlive it.
    TFakeToolList List;
    TFakeToolPage Page;
};

TEST_F(UnitLibraries, ASettingNamingTheDefaultFileFollowsTheUnit)
{
    std::filesystem::create_directories(Dir.Path() / "mine");
    WriteFileBytes(Dir.File("mine/Tools_mm.tlb"), MillLibraryBytes(1, "own", 3, 0).Data());
    WriteFileBytes(Tools + "Mine.tlb", MillLibraryBytes(1, "own", 3, 0).Data());
    const struct {
        const char* Name;
        std::string TAppConfig::*Setting;
        std::string Mm;   // in force in millimetres
        std::string Inch; // after the switch to inches
        std::string Back; // after the switch back
    } cases[] = {
        {"bare name", &TAppConfig::ToolsLib, "Tools_mm.tlb", "Tools_inch.tlb", "Tools_mm.tlb"},
        {"in the tools folder", &TAppConfig::ToolsLib, Tools + "Tools_mm.tlb", Tools + "Tools_inch.tlb",
         Tools + "Tools_mm.tlb"},
        {"written otherwise", &TAppConfig::ToolsLib, Dir.File("mine/../tools/Tools_mm.tlb"), Tools + "Tools_inch.tlb",
         Tools + "Tools_mm.tlb"},
        {"from a Windows settings file", &TAppConfig::ToolsLib, "C:\\Kestrabel\\tools\\Tools_mm.tlb",
         Tools + "Tools_inch.tlb", Tools + "Tools_mm.tlb"},
        {"a copy of the user's elsewhere", &TAppConfig::ToolsLib, Dir.File("mine/Tools_mm.tlb"),
         Dir.File("mine/Tools_mm.tlb"), Dir.File("mine/Tools_mm.tlb")},
        {"the user's own name", &TAppConfig::ToolsLib, Tools + "Mine.tlb", Tools + "Mine.tlb", Tools + "Mine.tlb"},
        {"the other unit's already", &TAppConfig::ToolsLib, "Tools_inch.tlb", "Tools_inch.tlb", "Tools_mm.tlb"},
        {"none", &TAppConfig::ToolsLib, "", "", ""},
        {"lathe, bare", &TAppConfig::LatheLib, "Lathe_mm.rlb", "Lathe_inch.rlb", "Lathe_mm.rlb"},
        {"lathe, in the tools folder", &TAppConfig::LatheLib, Tools + "Lathe_mm.rlb", Tools + "Lathe_inch.rlb",
         Tools + "Lathe_mm.rlb"},
        {"lathe, the mill's name", &TAppConfig::LatheLib, "Tools_mm.tlb", "Tools_mm.tlb", "Tools_mm.tlb"},
        {"laser, bare", &TAppConfig::LaserLib, "Laser_mm.llb", "Laser_inch.llb", "Laser_mm.llb"},
        {"laser, in the tools folder", &TAppConfig::LaserLib, Tools + "Laser_mm.llb", Tools + "Laser_inch.llb",
         Tools + "Laser_mm.llb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Config.Unit);
        Config.ToolsLib = Config.LatheLib = Config.LaserLib = "kept";
        Config.*c.Setting = c.Mm;
        Config.SetUnit(false);
        EXPECT_EQ(Config.*c.Setting, c.Inch);
        Config.SetUnit(true);
        EXPECT_EQ(Config.*c.Setting, c.Back);
        for (std::string TAppConfig::*other : {&TAppConfig::ToolsLib, &TAppConfig::LatheLib, &TAppConfig::LaserLib}) {
            if (other != c.Setting) {
                EXPECT_EQ(Config.*other, "kept");
            }
        }
    }
    EXPECT_TRUE(Notifier.Messages().empty()) << "no library was current";
}

// The current library (mill, then lathe) holds the new unit's file at once:
// records, list, page and name label. The lathe library's operation tool
// keeps its own insert.
TEST_F(UnitLibraries, TheCurrentLibraryTakesTheNewFileAtOnce)
{
    SetCurrentToolLibrary(std::make_unique<TFresaLib>(&List, &Page));
    ASSERT_TRUE(CurrentToolLibrary()->LoadFromFile(Tools + "Tools_mm.tlb"));
    ASSERT_EQ(Page.Texts["txtUtName"], "mm 1");
    Config.SetUnit(false);
    TLibreriaUtBase& mill = *CurrentToolLibrary();
    ASSERT_EQ(mill.Count(), 2);
    EXPECT_EQ(mill.Record(0).ToolName, "inch 1");
    EXPECT_EQ(mill.Record(1).ToolName, "inch 2");
    EXPECT_EQ(List.Captions.size(), 2u);
    EXPECT_EQ(List.Captions[0], mill.ItemCaption(mill.Record(0)));
    EXPECT_EQ(Page.Texts["txtUtName"], "inch 1");
    EXPECT_EQ(Page.Texts["lblToolsLibName"], Tools + "Tools_inch.tlb");
    EXPECT_EQ(Config.ToolsLib, Tools + "Tools_inch.tlb");

    TDatiUtTornio operationTool;
    operationTool.ToolName = "the operation's";
    auto lathe = std::make_unique<TTornioLib>(&List, &Page);
    lathe->SetOperationTool(&operationTool);
    SetCurrentToolLibrary(std::move(lathe));
    ASSERT_TRUE(CurrentToolLibrary()->LoadFromFile(SelectLibraryFile(Config.LatheLib, Config.ToolsFolder())));
    ASSERT_EQ(CurrentToolLibrary()->Record(0).ToolName, "inch 1");
    Config.SetUnit(true);
    ASSERT_EQ(CurrentToolLibrary()->Count(), 1);
    EXPECT_EQ(CurrentToolLibrary()->Record(0).ToolName, "mm 1");
    EXPECT_EQ(Page.Texts["lblLatheToolsLibName"], Tools + "Lathe_mm.rlb");
    EXPECT_EQ(operationTool.ToolName, "the operation's");
    EXPECT_TRUE(Notifier.Messages().empty());
}

// The new unit's file missing or not a library: said once, and no tool of
// the other unit stays in force (the list is empty under the new name). A
// library of the user's own is not read again at all.
TEST_F(UnitLibraries, ANewFileThatCannotBeUsedLeavesNoToolOfTheOtherUnit)
{
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "junk");
        const std::string inch = Tools + "Tools_inch.tlb";
        if (missing)
            std::filesystem::remove(inch);
        else
            WriteFileBytes(inch, std::vector<uint8_t>(248, 0xFF));
        SetCurrentToolLibrary(std::make_unique<TFresaLib>(&List, &Page));
        ASSERT_TRUE(CurrentToolLibrary()->LoadFromFile(Tools + "Tools_mm.tlb"));
        Notifier.Clear();
        Config.SetUnit(false);
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_NE(Notifier.Messages()[0].Text.find(inch), std::string::npos);
        EXPECT_EQ(CurrentToolLibrary()->Count(), 0);
        EXPECT_TRUE(List.Captions.empty());
        EXPECT_EQ(Page.Texts["lblToolsLibName"], inch);
        EXPECT_EQ(Config.ToolsLib, inch);
        Config.SetUnit(true);
    }

    WriteFileBytes(Tools + "Mine.tlb", MillLibraryBytes(1, "own", 3, 0).Data());
    SetCurrentToolLibrary(std::make_unique<TFresaLib>(&List, &Page));
    ASSERT_TRUE(CurrentToolLibrary()->LoadFromFile(Tools + "Mine.tlb"));
    std::filesystem::remove(Tools + "Mine.tlb");
    Notifier.Clear();
    Config.SetUnit(false);
    EXPECT_TRUE(Notifier.Messages().empty());
    EXPECT_EQ(CurrentToolLibrary()->Record(0).ToolName, "own");
    EXPECT_EQ(Config.ToolsLib, Tools + "Mine.tlb");
}

} // namespace UnitToolLibrariesTest
