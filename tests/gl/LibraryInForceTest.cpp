// The tool libraries in force in the running program. The settings page's
// unit combo takes the other unit's default library of each family (mill,
// lathe, laser) when the one in force is the default of the unit left; a
// library of the user's own is kept. A new contour takes the first tool of
// the library in force, and Post writes its diameter; operations already
// made keep their tools. A library file that is no library leaves no tool
// an operation could take. Libraries are read back here from their bytes,
// laid out as the record tables say, not through the program's reader.

#include "tests/gl/MachiningRoadFixture.h"

#include "app/toolwin/ToolPageWidgets.h"
#include "cam/tools/DatiUtBase.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "platform/IniFile.h"
#include "tests/cam/ToolBytes.h"

#include <QLabel>
#include <QListWidget>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>

namespace LibraryInForce {

namespace fs = std::filesystem;

// The tools of a library file: names and diameters (nose radii for lathe
// inserts), in file order.
struct TFileTools {
    std::vector<std::string> Names;
    std::vector<double> Diameters;
};

double DoubleAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes.at(at + static_cast<size_t>(i));
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t Int32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | bytes.at(at + static_cast<size_t>(i));
    return value;
}

// Mill records are 124 bytes (name: length byte at 29, characters from 30;
// diameter at 84). Lathe and laser records carry the name as a string: at
// 25 and 16, then the insert type and radius (lathe) or the beam diameter
// (laser), and 137 or 108 more bytes in all.
TFileTools ReadTools(const std::string& file)
{
    const std::vector<uint8_t> b = kbtest::ReadFileBytes(file);
    TFileTools tools;
    const std::string ext = fs::path(file).extension().string();
    size_t at = 0;
    while (at < b.size()) {
        if (ext == ".tlb") {
            tools.Names.emplace_back(b.begin() + static_cast<ptrdiff_t>(at + 30),
                                     b.begin() + static_cast<ptrdiff_t>(at + 30 + b.at(at + 29)));
            tools.Diameters.push_back(DoubleAt(b, at + 84));
            at += 124;
            continue;
        }
        const bool lathe = ext == ".rlb";
        const size_t name = at + (lathe ? 25 : 16);
        const uint32_t length = Int32At(b, name);
        tools.Names.emplace_back(b.begin() + static_cast<ptrdiff_t>(name + 4),
                                 b.begin() + static_cast<ptrdiff_t>(name + 4 + length));
        tools.Diameters.push_back(DoubleAt(b, name + 4 + length + (lathe ? 4 : 0)));
        at += (lathe ? 137 : 108) + length;
    }
    return tools;
}

// The names a library list shows: its item captions up to their size in
// brackets.
std::vector<std::string> ListedNames(const QListWidget& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i) {
        std::string caption = list.item(i)->text().toStdString();
        caption.erase(caption.rfind('('));
        while (!caption.empty() && caption.back() == ' ')
            caption.pop_back();
        names.push_back(caption);
    }
    return names;
}

// The number after "TLDIA=" in a program, as written, or empty.
std::string WrittenDiameter(const std::string& program)
{
    const size_t at = program.find("TLDIA=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + 6;
    return program.substr(from, program.find_first_not_of("-.0123456789", from) - from);
}

// Whether a number written with its decimals is the value rounded to them.
bool WrittenAs(const std::string& written, double value)
{
    if (written.empty())
        return false;
    const size_t point = written.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(written.size() - point - 1);
    return std::abs(std::stod(written) - value) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
}

struct LibraryInForce : kbtest::MachiningRoad {
    ~LibraryInForce() override
    {
        Notifier.Strict = false;
        Notifier.DefaultAnswer = EUserAnswer::No;
    }

    std::string ToolsFolder() const { return Program->Config().ToolsFolder(); }
    std::string Default(const char* family, const char* unit, const char* extension) const
    {
        return std::string(family) + "_" + unit + extension;
    }
    // The file a library setting names: a bare name is a file of the tools
    // folder.
    static std::string InForceIn(const std::string& toolsFolder, const std::string& setting)
    {
        return setting.find('/') == std::string::npos ? toolsFolder + setting : setting;
    }
    std::string InForce(const std::string& setting) const { return InForceIn(ToolsFolder(), setting); }
    bool SameFile(const std::string& a, const std::string& b) const
    {
        std::error_code error;
        return fs::equivalent(a, b, error);
    }

    // A new contour of the whole drawing, with the tool it takes.
    TOpManagerField& NewContour() const
    {
        Find<QMenu>("mnuCnc").findChild<QAction*>(QStringLiteral("mnuCncContour"))->trigger();
        TOpManagerField* op = MachiningContext()->CurrentOperation();
        if (!op)
            throw std::runtime_error("no operation");
        TTuttoInCatena all(Doc(), op->Chains);
        kbtest::TMainWindowDriver::Settle();
        return *op;
    }
    std::string Shown(const char* field) const { return Find<QLineEdit>(field).text().toStdString(); }
    QListWidget& List(const char* name) const { return Find<QListWidget>(name); }
};

// Millimetres (the start) to inches and back: each time the three settings
// name the new unit's default files, a new contour lists and takes the
// first tool of the new mill library and Post writes its diameter; the
// contour made before the switch keeps the tool it took.
TEST_F(LibraryInForce, TheUnitComboTakesTheOtherUnitsDefaultLibraries)
{
    TOpManagerField* before = &NewContour();
    const TFileTools mm = ReadTools(ToolsFolder() + "Tools_mm.tlb");
    ASSERT_FALSE(mm.Names.empty());
    EXPECT_EQ(Shown("txtUtName"), mm.Names.front());
    Click("sbtConCalculate");
    ASSERT_FALSE(Tool().isVisible());
    std::string tookName = mm.Names.front();
    double tookDiameter = mm.Diameters.front();

    for (const char* unit : {"inch", "mm"}) {
        SCOPED_TRACE(unit);
        ChooseUnit(unit);
        const TAppConfig& config = Program->Config();
        EXPECT_EQ(InForce(config.ToolsLib), ToolsFolder() + Default("Tools", unit, ".tlb"));
        EXPECT_EQ(InForce(config.LatheLib), ToolsFolder() + Default("Lathe", unit, ".rlb"));
        EXPECT_EQ(InForce(config.LaserLib), ToolsFolder() + Default("Laser", unit, ".llb"));
        ASSERT_EQ(OpManager().Count(), 1);
        EXPECT_EQ(before->Parameters->ToolData->ToolName, tookName) << "made before the switch";
        EXPECT_EQ(before->Parameters->ToolData->Diameter, tookDiameter);
        Menu().DeleteAllOperations();

        const TFileTools tools = ReadTools(ToolsFolder() + Default("Tools", unit, ".tlb"));
        ASSERT_FALSE(tools.Names.empty());
        before = &NewContour();
        EXPECT_EQ(ListedNames(List("lsvTools")), tools.Names);
        EXPECT_TRUE(SameFile(Find<QLabel>("lblToolsLibName").text().toStdString(),
                             ToolsFolder() + Default("Tools", unit, ".tlb")));
        EXPECT_EQ(Shown("txtUtName"), tools.Names.front());
        Click("sbtConCalculate");
        ASSERT_EQ(before->Parameters->ToolData->ToolName, tools.Names.front());
        const std::string program = Posted();
        EXPECT_TRUE(WrittenAs(WrittenDiameter(program), tools.Diameters.front())) << program;
        tookName = tools.Names.front();
        tookDiameter = tools.Diameters.front();
    }
    EXPECT_TRUE(Notifier.Messages().empty());
}

// Switched to inches and closed: the next start has the inch libraries in
// force, and its first contour takes the first inch tool.
TEST_F(LibraryInForce, TheLibrariesTakenAreSavedForTheNextStart)
{
    ChooseUnit("inch");
    Notifier.QueueAnswer(EUserAnswer::Yes);
    ASSERT_TRUE(Window().close());
    Driver.reset();
    const std::string settings = Config.File("Kestrabel 3/kestrabel.ini");
    const TIniFile ini(settings);
    EXPECT_FALSE(ini.ReadBool("Default", "Unit", true));
    const std::string folder = Config.File("Kestrabel 3/tools/");
    EXPECT_TRUE(SameFile(InForceIn(folder, ini.ReadString("Default", "ToolsLib", "")), folder + "Tools_inch.tlb"));
    EXPECT_TRUE(SameFile(InForceIn(folder, ini.ReadString("Default", "LatheLib", "")), folder + "Lathe_inch.rlb"));
    EXPECT_TRUE(SameFile(InForceIn(folder, ini.ReadString("Default", "LaserLib", "")), folder + "Laser_inch.llb"));

    Driver = std::make_unique<kbtest::TMainWindowDriver>(Config.File("Kestrabel 3"), "");
    ASSERT_TRUE(Driver->Ready());
    Program = &Driver->Program();
    Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(4, 3)));
    NewContour();
    EXPECT_EQ(Shown("txtUtName"), ReadTools(folder + "Tools_inch.tlb").Names.front());
    Tool().hide();
}

// A settings file saved in inches with the millimetre libraries (as the
// program saved it before the libraries followed the unit): the next start
// takes the inch libraries, says so once for each, and the first contour
// takes the first inch tool. A library of the user's own is kept silently.
TEST_F(LibraryInForce, ASettingsFileWithTheOtherUnitsLibrariesIsMendedAtStart)
{
    Driver.reset();
    const std::string folder = Config.File("Kestrabel 3/tools/");
    const std::string mine = folder + "Mine.tlb";
    fs::copy_file(folder + "Tools_mm.tlb", mine);
    const std::string settings = Config.File("Kestrabel 3/kestrabel.ini");
    struct TCase {
        std::string Mill;
        std::string MillInForce;
    };
    const TCase cases[] = {{"Tools_mm.tlb", folder + "Tools_inch.tlb"}, {mine, mine}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mill);
        {
            TIniFile ini(settings);
            ini.WriteBool("Default", "Unit", false);
            ini.WriteString("Default", "ToolsLib", c.Mill);
            ini.WriteString("Default", "LatheLib", "Lathe_mm.rlb");
            ini.WriteString("Default", "LaserLib", folder + "Laser_mm.llb");
            ASSERT_TRUE(ini.UpdateFile()) << ini.LastError();
        }
        Notifier.Clear();
        Driver = std::make_unique<kbtest::TMainWindowDriver>(Config.File("Kestrabel 3"), "");
        ASSERT_TRUE(Driver->Ready());
        Program = &Driver->Program();
        const TAppConfig& config = Program->Config();
        EXPECT_TRUE(SameFile(InForce(config.ToolsLib), c.MillInForce));
        EXPECT_TRUE(SameFile(InForce(config.LatheLib), folder + "Lathe_inch.rlb"));
        EXPECT_TRUE(SameFile(InForce(config.LaserLib), folder + "Laser_inch.llb"));
        // Each file changed is named with the one taken, in one message.
        size_t said = 0;
        for (const auto& message : Notifier.Messages()) {
            const std::string& text = message.Text;
            if (text.find("Lathe_mm.rlb") == std::string::npos)
                continue;
            ++said;
            EXPECT_NE(text.find("Lathe_inch.rlb"), std::string::npos) << text;
            EXPECT_NE(text.find("Laser_inch.llb"), std::string::npos) << text;
            EXPECT_EQ(text.find("Tools_mm.tlb") != std::string::npos, c.Mill == "Tools_mm.tlb") << text;
            EXPECT_EQ(text.find("Mine.tlb"), std::string::npos) << text;
        }
        EXPECT_EQ(said, 1u);
        Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(4, 3)));
        NewContour();
        EXPECT_EQ(Shown("txtUtName"), ReadTools(c.MillInForce).Names.front());
        Tool().hide();
        Driver.reset();
    }
    // Millimetres with the millimetre libraries: nothing changed, nothing said.
    {
        TIniFile ini(settings);
        ini.WriteBool("Default", "Unit", true);
        ini.WriteString("Default", "ToolsLib", "Tools_mm.tlb");
        ini.WriteString("Default", "LatheLib", "Lathe_mm.rlb");
        ini.WriteString("Default", "LaserLib", "Laser_mm.llb");
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError();
    }
    Notifier.Clear();
    Driver = std::make_unique<kbtest::TMainWindowDriver>(Config.File("Kestrabel 3"), "");
    ASSERT_TRUE(Driver->Ready());
    Program = &Driver->Program();
    EXPECT_EQ(Program->Config().ToolsLib, "Tools_mm.tlb");
    EXPECT_TRUE(Notifier.Messages().empty());
}

// A drawing holding a laser cut and a lathe roughing (no menu makes them),
// saved and opened again. Whichever library is current when the unit
// changes shows the new unit's tools at once; the laser and lathe lists of
// the operations opened from the tree list the new unit's tools, and each
// operation keeps the tool it has.
TEST_F(LibraryInForce, TheLaserAndLatheListsFollowTheUnit)
{
    Menu().DeleteAllOperations();
    OpManager().AddOperation(std::make_unique<TOpManagerField>(OpKind::LaserCut));
    OpManager().AddOperation(std::make_unique<TOpManagerField>(OpKind::LatheRough));
    const std::string insert = OpManager().Operation(1).Parameters->ToolData->ToolName;
    EXPECT_EQ(insert, ReadTools(ToolsFolder() + "Lathe_mm.rlb").Names.front()) << "made with the first insert";
    OpManager().Operation(0).Parameters->ToolData->ToolName = "the cut's own";
    const std::string file = Config.File("lists.kvx");
    Doc().SaveToFile(file);
    OpManager().DeleteAll();
    Notifier.QueueAnswer(EUserAnswer::Yes); // the drawing makes way
    Window().FileCommands().OpenGeo(file, false);
    kbtest::TMainWindowDriver::Settle();
    Notifier.Clear();
    ASSERT_EQ(OpManager().Count(), 2);
    // The operations read last made the lathe library current.
    EXPECT_EQ(ListedNames(List("lsvLatheTools")), ReadTools(ToolsFolder() + "Lathe_mm.rlb").Names);

    const struct {
        const char* Op;
        const char* List;
        const char* Family;
        const char* Extension;
        const char* NameLabel;
        std::string Own;
    } lists[] = {
        {"laser", "lsvLaser", "Laser", ".llb", "lblLaserLibName", "the cut's own"},
        {"lathe", "lsvLatheTools", "Lathe", ".rlb", "lblLatheToolsLibName", insert},
    };
    for (const char* unit : {"inch", "mm"}) {
        SCOPED_TRACE(unit);
        ChooseUnit(unit);
        if (std::string(unit) == "inch") {
            EXPECT_EQ(ListedNames(List("lsvLatheTools")), ReadTools(ToolsFolder() + "Lathe_inch.rlb").Names)
                << "at once";
        }
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(lists[row].Op);
            const std::string library = ToolsFolder() + Default(lists[row].Family, unit, lists[row].Extension);
            Tree().setCurrentItem(Tree().topLevelItem(0)->child(row));
            Menu().mnuEditParamClick();
            kbtest::TMainWindowDriver::Settle();
            ASSERT_TRUE(Tool().isVisible());
            EXPECT_EQ(ListedNames(List(lists[row].List)), ReadTools(library).Names);
            EXPECT_TRUE(SameFile(Find<QLabel>(lists[row].NameLabel).text().toStdString(), library));
            EXPECT_EQ(OpManager().Operation(row).Parameters->ToolData->ToolName, lists[row].Own);
            Tool().hide();
            kbtest::TMainWindowDriver::Settle();
        }
    }
    EXPECT_TRUE(Notifier.Messages().empty());
}

// A mill library of the user's own (opened on the tool page) stays in force
// through both switches; the other two families follow the unit.
TEST_F(LibraryInForce, ALibraryChosenUnderAnotherNameIsKept)
{
    const std::string mine = ToolsFolder() + "Mine.tlb";
    kbtest::WriteFileBytes(mine, kbtest::Concat({kbtest::MillLibraryBytes(5, "Mine 5", 5, 0),
                                                 kbtest::MillLibraryBytes(6, "Mine 6", 6, 0)}));
    NewContour();
    Notifier.QueueFileName(mine);
    Click("sbtOpenLib");
    Click("sbtConCancel");
    ASSERT_TRUE(SameFile(InForce(Program->Config().ToolsLib), mine));
    for (const char* unit : {"inch", "mm"}) {
        SCOPED_TRACE(unit);
        ChooseUnit(unit);
        EXPECT_TRUE(SameFile(InForce(Program->Config().ToolsLib), mine));
        EXPECT_EQ(InForce(Program->Config().LaserLib), ToolsFolder() + Default("Laser", unit, ".llb"));
        NewContour();
        EXPECT_EQ(ListedNames(List("lsvTools")), ReadTools(mine).Names);
        EXPECT_EQ(Shown("txtUtName"), "Mine 5");
        Click("sbtConCancel");
    }
    EXPECT_TRUE(Notifier.Messages().empty());
}

// The library in force replaced by 24 records' worth of random bytes and a
// stub: a new contour says so, lists nothing and keeps the page's tool, and
// what Post writes holds no number of the file.
TEST_F(LibraryInForce, ALibraryOfJunkGivesNoToolToANewContour)
{
    const std::string library = InForce(Program->Config().ToolsLib);
    ASSERT_TRUE(SameFile(library, ToolsFolder() + "Tools_mm.tlb"));
    std::mt19937 random(46);
    std::vector<uint8_t> junk(24 * 124 + 7);
    for (uint8_t& byte : junk)
        byte = static_cast<uint8_t>(random() & 0xFF);
    kbtest::WriteFileBytes(library, junk);

    const char* fields[] = {"txtUtName", "txtFeedrate", "txtGiri", "txtDiametro"};
    std::vector<std::string> shown;
    for (const char* field : fields)
        shown.push_back(Shown(field));
    NewContour();
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, library + " " + LangText(LangKeys::String::CouldNotBeUsed));
    EXPECT_EQ(List("lsvTools").count(), 0);
    for (size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(Shown(fields[i]), shown[i]) << fields[i];
    Click("sbtConCalculate");
    const std::string program = Posted();
    EXPECT_TRUE(WrittenAs(WrittenDiameter(program), std::stod(shown[3]))) << program;
}

} // namespace LibraryInForce
