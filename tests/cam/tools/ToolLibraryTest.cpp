/*
 * Tests the mill, lathe and laser tool libraries through their file and stream loaders, their save
 * path and the page and list they drive. Each test builds a library over a fake list view and a
 * fake tool page, writes bytes into a temporary directory, loads them with LoadFromFile and then
 * checks the list captions, the page texts, the AppConfig setting naming the library file and the
 * messages a TRecordingNotifier caught while it was alive. LoadFromFile reports failure by
 * returning false and sending one warning. LoadFromStream throws ECADFileNotValid instead. The
 * last tests check the shipped default libraries against the built-in tables they are written
 * from.
 */
#include "cam/tools/LibreriaUtBase.h"

#include "cam/tools/DatiUtBase.h"
#include "cam/tools/DefaultToolLibraries.h"
#include "core/file/Stream.h"
#include "core/model/CADSysException.h"

#include "tests/cam/FakeToolPage.h"
#include "tests/cam/ToolBytes.h"
#include "core/settings/AppConfig.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

using namespace kbtest;

namespace {

// One library kind. Make builds it over a list and a page, either of which may be null (see the
// fresh library in the damage test). Bytes holds two good records, Setting points at the AppConfig
// field that loading and saving overwrite, and FirstCaption is the list text expected for the
// first record.
struct TLibCase {
    const char* Name;
    std::function<std::unique_ptr<TLibreriaUtBase>(TToolListView*, TToolPage*)> Make;
    std::vector<uint8_t> Bytes; // two records
    std::string* Setting;
    std::string FirstCaption;
};

// Built anew on each call. The order mill, lathe, laser matters, because the damage test picks
// kinds by index 0, 1 and 2 and treats index 1 as the lathe.
std::vector<TLibCase> LibraryCases()
{
    return {
        {"mill", [](TToolListView* l, TToolPage* p) { return std::make_unique<TFresaLib>(l, p); },
         Concat({MillLibraryBytes(1, "Flat 3", 3, 0), MillLibraryBytes(2, "Ball 6", 6, 2)}), &AppConfig().ToolsLib,
         "Flat 3(D 3)"},
        {"lathe", [](TToolListView* l, TToolPage* p) { return std::make_unique<TTornioLib>(l, p); },
         Concat({LatheBytes(1, "VNMG", 0.4), LatheBytes(2, "DCMT", 0.8)}), &AppConfig().LatheLib, "VNMG (R 0.4)"},
        {"laser", [](TToolListView* l, TToolPage* p) { return std::make_unique<TLaserLib>(l, p); },
         Concat({LaserBytes("Cut", 0.1), LaserBytes("Engrave", 0.15)}), &AppConfig().LaserLib, "Cut(D 0.1)"},
    };
}

} // namespace

// A round trip: the saved file must equal the loaded bytes. The setting follows whichever file was
// loaded or saved last.
TEST(ToolLibrary, LoadsTwoRecordsAndWritesThemBackByteForByte)
{
    TToolLanguage language;
    TTempDir dir;
    for (const TLibCase& c : LibraryCases()) {
        SCOPED_TRACE(c.Name);
        TRecordingNotifier notifier;
        TFakeToolList list;
        TFakeToolPage page;
        const auto lib = c.Make(&list, &page);
        // The name ends in the library's own Extension(), so the three kinds never share a file.
        const std::string in = dir.File(std::string(c.Name) + "-in" + lib->Extension());
        WriteFileBytes(in, c.Bytes);
        ASSERT_TRUE(lib->LoadFromFile(in));
        EXPECT_TRUE(notifier.Messages().empty());
        ASSERT_EQ(lib->Count(), 2);
        ASSERT_EQ(list.Captions.size(), 2u);
        EXPECT_EQ(list.Captions[0], c.FirstCaption);
        // Loading selects the first record, and focuses the list because the fake page counts as
        // showing by default.
        EXPECT_EQ(list.Selected, 0);
        EXPECT_TRUE(list.Focused);
        EXPECT_EQ(*c.Setting, in);

        const std::string out = dir.File(std::string(c.Name) + "-out" + lib->Extension());
        lib->SaveToFile(out);
        EXPECT_EQ(ReadFileBytes(out), c.Bytes);
        EXPECT_EQ(*c.Setting, out);
    }
}

// The mill's page shows the first record's fields after a load, and the name label shows the file
// path.
TEST(ToolLibrary, MillFileOfTwoRecordsShowsTheFirstOnThePage)
{
    TToolLanguage language;
    TTempDir dir;
    TFakeToolList list;
    TFakeToolPage page;
    page.Showing = false;
    TFresaLib lib(&list, &page);
    const std::vector<uint8_t> bytes = Concat({MillLibraryBytes(1, "Flat 3", 3, 0), MillLibraryBytes(2, "Ball 6", 6, 2)});
    // Two mill records of 124 bytes each, the record size the damage test's noise lengths are
    // built on.
    ASSERT_EQ(bytes.size(), 248u);
    WriteFileBytes(dir.File("t.tlb"), bytes);
    ASSERT_TRUE(lib.LoadFromFile(dir.File("t.tlb")));
    EXPECT_EQ(page.Texts["txtUtName"], "Flat 3");
    EXPECT_EQ(page.Texts["lblToolsLibName"], dir.File("t.tlb"));
    // The image indexes follow the tool types 0 and 2 passed to MillLibraryBytes.
    EXPECT_EQ(list.ImageIndexes, (std::vector<int>{0, 2}));
    // The page is hidden, so the list must not take focus.
    EXPECT_FALSE(list.Focused); // the window is hidden
    EXPECT_EQ(lib.Record(1).ToolName, "Ball 6");
}

namespace ToolLibraryFiles {

// Records of each kind with the fields a damaged file gets wrong, laid out
// from the record tables.
TBytes DamagedMill(double feed, int32_t speed, double diameter, int32_t type = 0, int32_t spindle = 0)
{
    // Only speed, spindle choice, feed, tool type and diameter vary. Every other slot holds a
    // fixed value, and the name is a 50-byte field starting with "m".
    TBytes b;
    b.I32(1).I32(speed).I32(spindle).F64(feed).F64(100).U8(0).U8(1).Str(std::string(50, '\0').replace(0, 1, "m"));
    b.I32(type).F64(diameter).F64(0).F64(0).F64(0).F32(1).F32(40);
    return b;
}

TBytes DamagedLathe(double feed, int32_t speed, double noseRadius, int32_t type = 0, float edgeAngle = 10)
{
    TBytes b;
    // The edge angle is the last of four floats, and zero bytes fill the rest of the record.
    b.I32(1).I32(speed).I32(1).F64(feed).I32(1).U8(0).StreamEx("l").I32(type).F64(noseRadius);
    b.F32(12).F32(12).F32(90).F32(edgeAngle);
    for (int i = 0; i < 80; ++i)
        b.U8(0);
    return b;
}

TBytes DamagedLaser(double feed, int32_t power, double diameter, int32_t gas = 0)
{
    TBytes b;
    // The feed goes into two slots, so a bad feed cannot be caught by reading only one of them.
    b.F64(feed).F32(0).F32(0).StreamEx("z").F64(diameter).I32(power).I32(0).F64(feed).I32(gas).F32(0).F32(0);
    for (int i = 0; i < 52; ++i)
        b.U8(0);
    return b;
}

// A seeded generator gives the same bytes on every run, so a failing case repeats.
std::vector<uint8_t> NoiseBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random() & 0xFF);
    return bytes;
}

// keep must not exceed bytes.size().
std::vector<uint8_t> FirstBytes(const std::vector<uint8_t>& bytes, size_t keep)
{
    return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(keep)};
}

} // namespace ToolLibraryFiles

// A file that cannot be used, whatever its damage (bytes of no library, a
// library cut past its first bytes, numbers no tool has, also behind a good
// record), is said and changes nothing: the list, the page, the operation's
// tool, the name label and the setting stay as the library had them. The
// stream reader adds nothing either.
TEST(ToolLibrary, UnusableFilesLeaveTheLibraryAsItWas)
{
    using namespace ToolLibraryFiles;
    TToolLanguage language;
    TTempDir dir;
    // NaN and infinity stand for values that pass a plain range check on sign.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Copies, so each case can reuse the good bytes of its kind as the "previous" library.
    const TLibCase kinds[] = {LibraryCases()[0], LibraryCases()[1], LibraryCases()[2]};
    struct TCase {
        const char* Name;
        size_t Kind; // index into kinds
        std::vector<uint8_t> Bytes;
    };
    const std::vector<uint8_t> goodMill = kinds[0].Bytes, goodLathe = kinds[1].Bytes, goodLaser = kinds[2].Bytes;
    // 24 × 124 random bytes are a whole number of mill records, so the length alone does not give
    // them away. The second case adds a 7-byte stub. 130 bytes is one mill record plus 6 bytes of
    // the next.
    const std::vector<TCase> cases = {
        // 24 records of random bytes, with and without a stub behind them.
        {"mill, random bytes", 0, NoiseBytes(24 * 124, 1)},
        {"mill, random bytes and a stub", 0, NoiseBytes(24 * 124 + 7, 2)},
        {"mill, cut past the first record", 0, FirstBytes(goodMill, 130)},
        {"mill, feed 1.1e46", 0, DamagedMill(1.1e46, 12000, 3).Data()},
        {"mill, 2,059,843,710 rpm", 0, DamagedMill(300, 2059843710, 3).Data()},
        {"mill, diameter not a number", 0, DamagedMill(300, 12000, nan).Data()},
        {"mill, negative diameter", 0, DamagedMill(300, 12000, -3).Data()},
        {"mill, diameter of 11 m", 0, DamagedMill(300, 12000, 11000).Data()},
        {"mill, tool type 9", 0, DamagedMill(300, 12000, 3, 9).Data()},
        {"mill, spindle choice 7", 0, DamagedMill(300, 12000, 3, 0, 7).Data()},
        {"mill, a good record, then a bad one", 0, Concat({DamagedMill(300, 12000, 3), DamagedMill(-1, 12000, 3)})},
        {"lathe, random bytes", 1, NoiseBytes(3000, 3)},
        {"lathe, cut past the first record", 1, FirstBytes(goodLathe, goodLathe.size() / 2 + 3)},
        {"lathe, infinite feed", 1, DamagedLathe(inf, 1000, 0.4).Data()},
        {"lathe, negative speed", 1, DamagedLathe(0.1, -5, 0.4).Data()},
        {"lathe, nose radius 1e300", 1, DamagedLathe(0.1, 1000, 1e300).Data()},
        {"lathe, insert type 5", 1, DamagedLathe(0.1, 1000, 0.4, 5).Data()},
        {"lathe, edge angle 1e9", 1, DamagedLathe(0.1, 1000, 0.4, 0, 1e9f).Data()},
        {"laser, random bytes", 2, NoiseBytes(3000, 4)},
        {"laser, cut past the first record", 2, FirstBytes(goodLaser, goodLaser.size() / 2 + 3)},
        {"laser, feed not a number", 2, DamagedLaser(nan, 1000, 0.1).Data()},
        {"laser, power 2e9", 2, DamagedLaser(600, 2000000000, 0.1).Data()},
        {"laser, gas option 7", 2, DamagedLaser(600, 1000, 0.1, 7).Data()},
        {"laser, a good record, then a bad one", 2,
         Concat({DamagedLaser(600, 1000, 0.1), DamagedLaser(600, 1000, -0.1)})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLibCase& kind = kinds[c.Kind];
        TFakeToolList list;
        TFakeToolPage page;
        const auto lib = kind.Make(&list, &page);
        const std::string previous = dir.File(std::string("previous") + lib->Extension());
        WriteFileBytes(previous, kind.Bytes);
        TDatiUtTornio operationTool;
        operationTool.ToolName = "the operation's";
        // A good library is loaded first so that there is a state to keep. The lathe gets false
        // here, so this load leaves the operation tool's name alone. The bad load below passes
        // true, so any write into the operation tool would show.
        ASSERT_TRUE(lib->LoadFromFile(previous, &operationTool, c.Kind != 1));
        // A snapshot of captions and page texts, compared after the failed load.
        const std::vector<std::string> captions = list.Captions;
        const auto texts = page.Texts;
        ASSERT_EQ(captions.size(), 2u);

        TRecordingNotifier notifier;
        const std::string file = dir.File("bad" + lib->Extension());
        WriteFileBytes(file, c.Bytes);
        // The bad load must fail with exactly one warning naming the file.
        EXPECT_FALSE(lib->LoadFromFile(file, &operationTool, true));
        ASSERT_EQ(notifier.Messages().size(), 1u);
        EXPECT_EQ(notifier.Messages()[0].Text, file + " unreadable");
        EXPECT_EQ(notifier.Messages()[0].Caption, LangText(LangKeys::String::ErrorCaption));
        EXPECT_EQ(notifier.Messages()[0].Kind, EMessageKind::Warning);
        ASSERT_EQ(lib->Count(), 2);
        EXPECT_EQ(list.Captions, captions);
        // The kept first record still gives the caption the list shows.
        EXPECT_EQ(lib->ItemCaption(lib->Record(0)), captions[0]);
        EXPECT_EQ(page.Texts, texts);
        EXPECT_EQ(operationTool.ToolName, "the operation's");
        // The setting still names the previous file, not the bad one.
        EXPECT_EQ(*kind.Setting, previous);

        // A library with no list or page. The stream loader must throw rather than warn, and must
        // leave no records behind.
        const auto fresh = kind.Make(nullptr, nullptr);
        TMemoryStream stream(c.Bytes);
        EXPECT_THROW(fresh->LoadFromStream(stream), ECADFileNotValid);
        EXPECT_EQ(fresh->Count(), 0);
    }

    TRecordingNotifier notifier;
    TFresaLib missing;
    // A missing file is refused the same way, with a single message.
    EXPECT_FALSE(missing.LoadFromFile(dir.File("none.tlb")));
    EXPECT_EQ(notifier.Messages().size(), 1u);
}

// The libraries the program ships are usable in either unit, and so are the
// bounds of what a tool holds: nothing the shipped files hold comes near.
TEST(ToolLibrary, ShippedLibrariesLoadInEitherUnit)
{
    // Each shipped library is loaded once per unit setting. Loading must not throw and must give
    // the record count of the built-in table.
    for (const bool mm : {true, false}) {
        TAppConfig config{std::string()};
        config.SetUnit(mm);
        for (const TDefaultToolLibrary& d : DefaultToolLibraries()) {
            SCOPED_TRACE(d.FileName + (mm ? " in mm" : " in inch"));
            TRecordingNotifier notifier;
            // KB_DATA_SOURCE_DIR is a build macro pointing at the source tree's data directory.
            TMemoryStream stream(ReadFileBytes(std::string(KB_DATA_SOURCE_DIR) + "/tools/" + d.FileName));
            // The library class to load with is chosen from the kind of the built-in table.
            const std::unique_ptr<TLibreriaUtBase> loaded =
                d.Library->Kind() == EToolKind::Mill    ? std::unique_ptr<TLibreriaUtBase>(new TFresaLib)
                : d.Library->Kind() == EToolKind::Lathe ? std::unique_ptr<TLibreriaUtBase>(new TTornioLib)
                                                        : std::unique_ptr<TLibreriaUtBase>(new TLaserLib);
            EXPECT_NO_THROW(loaded->LoadFromStream(stream));
            EXPECT_EQ(loaded->Count(), d.Library->Count());
        }
    }
}

TEST(ToolLibrary, EmptyFileLoadsNothingButNamesTheLibrary)
{
    TTempDir dir;
    TFakeToolList list;
    TFakeToolPage page;
    TLaserLib lib(&list, &page);
    // A record added up front shows that loading an empty file clears what was there.
    lib.AddRecord(std::make_unique<TDatiLaser>());
    WriteFileBytes(dir.File("e.llb"), {});
    // An empty file still loads. The name label and the setting take its path.
    ASSERT_TRUE(lib.LoadFromFile(dir.File("e.llb")));
    EXPECT_EQ(lib.Count(), 0);
    EXPECT_TRUE(list.Captions.empty());
    EXPECT_EQ(page.Texts["lblLaserLibName"], dir.File("e.llb"));
    EXPECT_EQ(AppConfig().LaserLib, dir.File("e.llb"));
}

TEST(ToolLibrary, LatheLoadCopiesTheFirstInsertIntoTheOperationTool)
{
    TTempDir dir;
    WriteFileBytes(dir.File("l.rlb"), Concat({LatheBytes(1, "VNMG", 0.4), LatheBytes(2, "DCMT", 0.8)}));
    TTornioLib lib;
    TDatiUtTornio operationTool;
    // With true, the first lathe record ("VNMG") is copied into the operation tool, including the
    // edge angle LatheBytes wrote.
    ASSERT_TRUE(lib.LoadFromFile(dir.File("l.rlb"), &operationTool, true));
    EXPECT_EQ(operationTool.ToolName, "VNMG");
    EXPECT_EQ(operationTool.EdgeAngle1, 95.0f);

    TDatiUtTornio untouched;
    // With false, the operation tool is not written.
    ASSERT_TRUE(lib.LoadFromFile(dir.File("l.rlb"), &untouched, false));
    EXPECT_EQ(untouched.ToolName, "");
    // A mill library never writes into the record it is handed.
    TFresaLib mill;
    WriteFileBytes(dir.File("m.tlb"), MillLibraryBytes(1, "a", 3).Data());
    ASSERT_TRUE(mill.LoadFromFile(dir.File("m.tlb"), &untouched, true));
    EXPECT_EQ(untouched.ToolName, "");
}

TEST(ToolLibrary, NewFromPageAddsDeleteRemoves)
{
    TToolLanguage language;
    TRecordingNotifier notifier;
    TFakeToolList list;
    TFakeToolPage page;
    TTornioLib lathe(&list, &page);
    TDatiUtTornio operationTool;
    operationTool.CornerRadius = 12;
    operationTool.ToolName = "from op";
    operationTool.Diameter = 0.8;
    // Fields the page has no box for are taken from the operation tool: corner radius 12, name
    // "from op", and diameter 0.8, which the caption shows as "R 0.8".
    lathe.SetOperationTool(&operationTool);
    // The tool number, speed and feed come from these page texts.
    page.Texts = {{"sedLatheToolNum", "3"}, {"txtLatheGiri", "900"}, {"txtLatheFeedrate", "0.2"}};
    ASSERT_TRUE(lathe.NewFromPage());
    ASSERT_EQ(lathe.Count(), 1);
    EXPECT_EQ(lathe.Record(0).ToolNumber, 3);
    EXPECT_EQ(lathe.Record(0).CornerRadius, 12);
    EXPECT_EQ(list.Captions[0], "from op (R 0.8)");

    // A speed that is not a number makes NewFromPage fail, warn once and add nothing.
    page.Texts["txtLatheGiri"] = "fast";
    EXPECT_FALSE(lathe.NewFromPage());
    EXPECT_EQ(lathe.Count(), 1);
    EXPECT_EQ(notifier.Messages().size(), 1u);

    // An index past the end is ignored; index 0 removes the only record and its caption.
    lathe.Delete(5);
    EXPECT_EQ(lathe.Count(), 1);
    lathe.Delete(0);
    EXPECT_EQ(lathe.Count(), 0);
    EXPECT_TRUE(list.Captions.empty());
}

TEST(ToolLibrary, TypeChangedAdaptsTheMillSizeFields)
{
    TFakeToolPage page;
    TFresaLib lib(nullptr, &page);
    page.Texts["txtDiametro"] = "6";
    // For the ball shape the radius box is filled with half of the diameter (6 gives " 3.") and
    // disabled. The angle and flat-diameter fields are hidden.
    lib.TypeChanged(kToolSferico);
    EXPECT_EQ(page.Texts["txtC_Raggio"], " 3.");
    EXPECT_FALSE(page.Enabled["txtC_Raggio"]);
    EXPECT_TRUE(page.Visible["txtC_Raggio"]);
    EXPECT_FALSE(page.Visible["txtAngolo"]);
    EXPECT_FALSE(page.Visible["lblDiamFlat"]);

    // The radius the ball shape put there reads back as a number.
    page.Texts = {{"sedToolNum", "1"}, {"txtGiri", "1"}, {"txtFeedrate", "1"}, {"txtPlungeRate", "1"},
                  {"txtDiametro", "6"}, {"txtC_Raggio", " 3."}, {"txtAngolo", "0"}, {"txtDiamFlat", "0"},
                  {"txtTLength", "0"}, {"txtPassZ", "1"}};
    TDatiUtFresa ball;
    // The formatted " 3." must parse back as radius 3, so switching shape leaves a valid page.
    ASSERT_TRUE(ball.FromPage(page));
    EXPECT_EQ(ball.CornerRadius, 3);

    // The conical shape hides the radius and shows the angle and the flat diameter. The torus
    // shows the radius and makes it editable.
    lib.TypeChanged(kToolConico);
    EXPECT_FALSE(page.Visible["txtC_Raggio"]);
    EXPECT_TRUE(page.Visible["txtAngolo"]);
    EXPECT_TRUE(page.Visible["txtDiamFlat"]);
    lib.TypeChanged(kToolToro);
    EXPECT_TRUE(page.Visible["lblC_Raggio"]);
    EXPECT_TRUE(page.Enabled["txtC_Raggio"]);
    EXPECT_FALSE(page.Visible["txtAngolo"]);
    lib.TypeChanged(kToolPunta);
    EXPECT_FALSE(page.Visible["txtC_Raggio"]);
    const auto before = page.Visible;
    // An undefined type changes no visibility.
    lib.TypeChanged(kToolUndefined);
    EXPECT_EQ(page.Visible, before);
}

TEST(ToolLibrary, LibraryFileSelectionAndDefaultNames)
{
    TTempDir dir;
    WriteFileBytes(dir.File("mine.tlb"), {});
    // An existing file is kept as given.
    EXPECT_EQ(SelectLibraryFile(dir.File("mine.tlb"), "/cfg/tools/"), dir.File("mine.tlb"));
    // A missing file is looked for under the configuration directory by its base name.
    EXPECT_EQ(SelectLibraryFile(dir.File("gone.tlb"), "/cfg/tools/"), "/cfg/tools/gone.tlb");
    // A Windows path is reduced to its base name, and '/' is added when the directory lacks one.
    EXPECT_EQ(SelectLibraryFile("C:\\Old\\Tools_inch.tlb", "/cfg/tools"), "/cfg/tools/Tools_inch.tlb");
    // The default names join a kind prefix, the unit and the kind's extension.
    EXPECT_EQ(TFresaLib().DefaultFileName("mm"), "Tools_mm.tlb");
    EXPECT_EQ(TTornioLib().DefaultFileName("inch"), "Lathe_inch.rlb");
    EXPECT_EQ(TLaserLib().DefaultFileName("mm"), "Laser_mm.llb");
}

TEST(ToolLibrary, ShippedDefaultsAreCurrentAndLoad)
{
    // data/tools is written by scripts/make-toollibs.sh; a change of the
    // default tables or of a record layout must be followed by a new run.
    const std::vector<TDefaultToolLibrary> defaults = DefaultToolLibraries();
    // Six libraries: mill, lathe and laser in mm, then the same three in inches, matching the
    // table below in order.
    ASSERT_EQ(defaults.size(), 6u);
    // What each shipped library holds: nine mill tools (flat, bull nose,
    // ball, two V-bits, a drill), three lathe inserts, three laser settings.
    const struct {
        const char* FileName;
        int32_t Count;
    } shipped[] = {{"Tools_mm.tlb", 9},    {"Lathe_mm.rlb", 3},   {"Laser_mm.llb", 3},
                   {"Tools_inch.tlb", 9}, {"Lathe_inch.rlb", 3}, {"Laser_inch.llb", 3}};
    for (size_t i = 0; i < defaults.size(); ++i) {
        const TDefaultToolLibrary& d = defaults[i];
        SCOPED_TRACE(d.FileName);
        EXPECT_EQ(d.FileName, shipped[i].FileName);
        TMemoryStream expected;
        d.Library->SaveToStream(expected);
        const std::string file = std::string(KB_DATA_SOURCE_DIR) + "/tools/" + d.FileName;
        // The shipped file must match what SaveToStream writes for the built-in table byte for
        // byte.
        EXPECT_EQ(ReadFileBytes(file), expected.Data());

        TRecordingNotifier notifier;
        TFakeToolList list;
        const std::unique_ptr<TLibreriaUtBase> loaded =
            d.Library->Kind() == EToolKind::Mill    ? std::unique_ptr<TLibreriaUtBase>(new TFresaLib(&list))
            : d.Library->Kind() == EToolKind::Lathe ? std::unique_ptr<TLibreriaUtBase>(new TTornioLib(&list))
                                                    : std::unique_ptr<TLibreriaUtBase>(new TLaserLib(&list));
        // Each shipped file must also load through the file path without a message.
        ASSERT_TRUE(loaded->LoadFromFile(file));
        EXPECT_EQ(loaded->Count(), d.Library->Count());
        EXPECT_EQ(loaded->Count(), shipped[i].Count);
        EXPECT_TRUE(notifier.Messages().empty());
        // A V-bit is named by its included angle; the record holds the
        // angle from the axis, which the cutter, the tool solid and the
        // post compute with.
        int vbits = 0;
        for (int32_t k = 0; loaded->Kind() == EToolKind::Mill && k < loaded->Count(); ++k) {
            const auto& tool = static_cast<const TDatiUtFresa&>(loaded->Record(k));
            if (tool.ToolType != kToolConico)
                continue;
            ++vbits;
            const size_t deg = tool.ToolName.find(" deg");
            ASSERT_NE(deg, std::string::npos) << tool.ToolName;
            // The included angle is the number just before " deg", taken from the last space
            // before it. For example, a name ending in "60 deg" gives 60 and needs a ToolAngle of
            // 30.
            const double included = std::stod(tool.ToolName.substr(tool.ToolName.rfind(' ', deg - 1) + 1));
            EXPECT_EQ(tool.ToolAngle, included / 2.0) << tool.ToolName;
            EXPECT_GT(tool.ToolAngle, 0.0);
            EXPECT_LT(tool.ToolAngle, 90.0);
        }
        // Each mill library has exactly two V-bits. The lathe and laser libraries have none.
        EXPECT_EQ(vbits, loaded->Kind() == EToolKind::Mill ? 2 : 0);
    }
    EXPECT_EQ(defaults[0].FileName, "Tools_mm.tlb");
    EXPECT_EQ(defaults[5].FileName, "Laser_inch.llb");
}
