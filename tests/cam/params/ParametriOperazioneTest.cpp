// The operation parameters record under every version gate, from hand-built
// bytes; writing it; and creating parameters for each operation kind with
// its tool record and tool library.

#include "cam/params/ParametriOperazione.h"

#include "cam/tools/CurrentToolLibrary.h"
#include "core/entities/Etichetta.h"
#include "core/file/Stream.h"
#include "core/model/CADSysException.h"
#include "core/settings/AppConfig.h"

#include "tests/cam/FakeToolPage.h"
#include "tests/cam/ParamsFixture.h"
#include "tests/cam/ToolBytes.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kbtest;

namespace {

// Kind 0 takes a mill record and opens no tool library.
std::unique_ptr<TParametriOperazione> ReadParams(const TBytes& bytes, const std::string& version, int kind,
                                                 bool* switchedOff = nullptr)
{
    // The parameters start as kind 0, then CreateToolData swaps in the tool record for the kind
    // about to be read, since the record's own bytes come first in the stream.
    auto p = std::make_unique<TParametriOperazione>(0);
    p->CreateToolData(kind);
    TMemoryStream in(bytes.Data());
    // LoadFromStream returns the switched-off state stored in the record, passed back through
    // switchedOff only when the caller asks for it.
    const bool off = p->LoadFromStream(in, version, kind);
    // The reader must stop exactly at the end of the hand-built bytes; stopping early or reading
    // past a field shows up here, with the version named in the failure.
    EXPECT_EQ(in.Position(), in.Size()) << version;
    if (switchedOff)
        *switchedOff = off;
    return p;
}

// Returns the raw bytes SaveToStream produces, so they can be compared byte for byte with what
// ParamsBytes builds.
std::vector<uint8_t> Written(TParametriOperazione& p, int kind, bool switchedOff)
{
    TMemoryStream out;
    p.SaveToStream(out, kind, switchedOff);
    return out.Data();
}

} // namespace

TEST(OperationParameters, ReadsEveryVersionFieldByField)
{
    // Version tags are six characters and are ordered by plain string comparison: "CAD..." sorts
    // before "QV-...", and "QV-004" before "QV-3.2" because '0' sorts before '3'.
    const char* versions[] = {"CAD3  ", "CAD41 ", "CAD422", "QV-001", "QV-002",
                              "QV-003", "QV-004", "QV-3.2", "QV-3.6"};
    for (const std::string version : versions) {
        SCOPED_TRACE(version);
        const bool fromQV001 = version >= "QV-001";
        const bool fromQV002 = version >= "QV-002";
        // Kind 12 carries a label block after the common fields; only the last three versions are
        // read as that kind, so the label checks below cover both shapes.
        const int kind = version >= "QV-004" ? 12 : 1;
        TParamsBytesSpec spec;
        spec.Version = version;
        spec.Kind = kind;
        // Starts true so the check below proves the reader cleared it rather than left it alone.
        bool off = true;
        const auto p = ReadParams(ParamsBytes(spec), version, kind, &off);
        EXPECT_FALSE(off);

        // These values come from the default ParamsBytes spec and are the same in every version.
        EXPECT_EQ(p->ToolData->ToolName, "T1");
        EXPECT_EQ(p->ToolData->ToolNumber, 7);
        EXPECT_EQ(p->ToolData->ToolLength, 30.0f);
        EXPECT_EQ(p->CompSide, -1);
        EXPECT_EQ(p->CompOffset, 0.3);
        EXPECT_EQ(p->LayerPriority, 1);

        // Lead-in and lead-out fields exist from "QV-001"; older records leave them at zero.
        EXPECT_EQ(p->LeadInKind, fromQV001 ? 2 : 0);
        EXPECT_EQ(p->LeadInLength, fromQV001 ? 4.5 : 0.0);
        EXPECT_EQ(p->LeadOutKind, fromQV001 ? 1 : 0);
        EXPECT_EQ(p->LeadOutLength, fromQV001 ? 3.25 : 0.0);
        EXPECT_EQ(p->LeadAtMidSegment, fromQV001 ? 1 : 0);
        EXPECT_EQ(p->MakeTabs, fromQV001 ? 1 : 0);
        // ASSERT ends the iteration on a wrong count, so Tab(1) below is never reached with fewer
        // than two tabs.
        ASSERT_EQ(p->Tabs.Count(), fromQV001 ? 2 : 0);
        if (fromQV001) {
            EXPECT_EQ(p->Tabs.TabWidth, 2.5);
            // Thickness, the full flag and the reserved value come only from "QV-002"; a "QV-001"
            // record leaves them zero.
            EXPECT_EQ(p->Tabs.TabThickness, fromQV002 ? 0.75 : 0.0);
            EXPECT_EQ(p->Tabs.Full, fromQV002 ? 1 : 0);
            EXPECT_EQ(p->Tabs.Reserved, fromQV002 ? 7 : 0);
            // Tab(1) is the second of the two stored tabs.
            const TDatiTab& tab = p->Tabs.Tab(1);
            EXPECT_EQ(tab.PickPoint.X, 1.0);
            EXPECT_EQ(tab.PickPoint.Y, 1.5);
            EXPECT_EQ(tab.ChainPoint.X, 1.25);
            EXPECT_EQ(tab.ChainPoint.Y, 0.25);
            EXPECT_EQ(tab.Distance, 0.125);
            EXPECT_EQ(tab.ChainId, 101);
            EXPECT_EQ(tab.SegmentIndex, 1);
        }

        EXPECT_EQ(p->ZRapid, 25.0);
        EXPECT_EQ(p->ZTop, 1.0);
        EXPECT_EQ(p->ZDepth, -10.0);
        EXPECT_EQ(p->ZStep, 3.0);
        EXPECT_EQ(p->StockXY, 0.2);
        EXPECT_EQ(p->RoughCount, 2);
        EXPECT_EQ(p->RoughSize, 1.25);
        EXPECT_EQ(p->FinishCount, 1);
        EXPECT_EQ(p->FinishSize, 0.1);
        EXPECT_EQ(p->PassCount, 3);
        EXPECT_EQ(p->PassDepth, 3.0);
        EXPECT_EQ(p->HasRemainder, 1);
        EXPECT_EQ(p->RemainderDepth, 1.0);
        EXPECT_EQ(p->DepthOrder, 1);
        EXPECT_EQ(p->OffsetMethod, 2);
        EXPECT_EQ(p->StepOverPercent, 40.0);
        EXPECT_EQ(p->SpiralInOut, 1);
        EXPECT_EQ(p->Angle, 45.0);
        EXPECT_EQ(p->PocketType, 1);
        EXPECT_EQ(p->CycleType, 2);
        EXPECT_EQ(p->ArcMask, 1);
        EXPECT_EQ(p->ArcMaskDiameter, 6.5);
        EXPECT_EQ(p->ArcMaskTolerance, 0.05);
        // Stored as 2 and 1 in every version; before "QV-001" they read as 0.
        EXPECT_EQ(p->CutRules, fromQV001 ? 2 : 0);
        EXPECT_EQ(p->PocketEntry, fromQV001 ? 1 : 0);

        EXPECT_TRUE(p->KeepToolDown);
        EXPECT_FALSE(p->RoughPass3D);
        EXPECT_EQ(p->MarginX, 3.0);
        EXPECT_EQ(p->MarginY, 4.0);
        EXPECT_EQ(p->ZBottom, -12.0);
        EXPECT_EQ(p->Resolution, 0.25);
        EXPECT_EQ(p->LatheHome.X, 40.125);
        EXPECT_EQ(p->LatheHome.Z, -2.5);
        // OpKind takes the kind passed to LoadFromStream.
        EXPECT_EQ(p->OpKind, kind);

        if (kind == 12) {
            ASSERT_NE(p->Labels, nullptr);
            ASSERT_EQ(p->Labels->LabelCount(), 2);
            EXPECT_EQ(p->Labels->Labels()[0].Text, "AB");
            EXPECT_EQ(p->Labels->Labels()[1].X, -3.0f);
            EXPECT_EQ(p->Labels->FontIndex(), 1);
            EXPECT_TRUE(p->Labels->Detached());
        } else {
            EXPECT_EQ(p->Labels, nullptr);
        }

        // "QV-3.2" and older: no retract of their own, whatever single was stored.
        if (version == "QV-3.6") {
            EXPECT_TRUE(p->RetractOn);
            EXPECT_EQ(p->RetractZ, 7.5);
        } else {
            EXPECT_FALSE(p->RetractOn);
            // Without a stored retract, RetractZ falls back to ZRapid, 25.0 in these bytes.
            EXPECT_EQ(p->RetractZ, p->ZRapid);
        }

        // Step-and-repeat is read from "QV-004", "QV-3.2" and "QV-3.6"; older records get one step
        // each way and zero spacing.
        if (version > "QV-003") {
            EXPECT_EQ(p->XformOn, 1);
            EXPECT_EQ(p->StepCountX, 3);
            EXPECT_EQ(p->StepCountY, 2);
            EXPECT_EQ(p->StepX, 12.5);
            EXPECT_EQ(p->StepY, 8.0);
        } else {
            EXPECT_EQ(p->XformOn, 0);
            EXPECT_EQ(p->StepCountX, 1);
            EXPECT_EQ(p->StepCountY, 1);
            EXPECT_EQ(p->StepX, 0.0);
            EXPECT_EQ(p->StepY, 0.0);
        }
    }
}

TEST(OperationParameters, FlagWordReadsEachBitAndWritesItBack)
{
    struct TCase {
        uint16_t Stored;
        uint16_t Written; // bits 9 to 15 are never written
        bool SwitchedOff;
    };
    // Bit 0x80 is the switched-off state and has no member of its own: 0x01FF and 0x0080 read as
    // off, 0x017F does not. 0xFE00 sets only the unwritten bits, so every flag reads false and the
    // word writes back as 0.
    const TCase cases[] = {{0x01FF, 0x01FF, true}, {0x017F, 0x017F, false}, {0x0080, 0x0080, true},
                           {0xFE00, 0x0000, false}, {0x0000, 0x0000, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        TParamsBytesSpec spec;
        spec.Flags = c.Stored;
        bool off = false;
        // "QV-3.6" is needed so the retract bit 0x100 is read.
        const auto p = ReadParams(ParamsBytes(spec), "QV-3.6", 1, &off);
        EXPECT_EQ(off, c.SwitchedOff);
        const uint16_t s = c.Stored;
        EXPECT_EQ(p->KeepToolDown, (s & 0x001) != 0);
        EXPECT_EQ(p->RoughPass3D, (s & 0x002) != 0);
        EXPECT_EQ(p->LatheEntryOn, (s & 0x004) != 0);
        EXPECT_EQ(p->LatheExitOn, (s & 0x008) != 0);
        EXPECT_EQ(p->LatheHomeOn, (s & 0x010) != 0);
        EXPECT_EQ(p->EmitG41G42, (s & 0x020) != 0);
        EXPECT_EQ(p->FinishFace, (s & 0x040) != 0);
        EXPECT_EQ(p->RetractOn, (s & 0x100) != 0);
        spec.Flags = c.Written;
        // Writing with the returned switched-off state must reproduce bit 0x80 as stored.
        EXPECT_EQ(Written(*p, 1, off), ParamsBytes(spec).Data());
    }
}

TEST(OperationParameters, BuiltInCodeWritesTheCurrentLayoutExactly)
{
    for (int kind : {1, 12}) {
        SCOPED_TRACE(kind);
        TParametriOperazione p(0);
        // FillAsFixture sets the members to the values the default ParamsBytes spec writes, so the
        // two outputs must match exactly.
        FillAsFixture(p, kind);
        TParamsBytesSpec spec;
        spec.Kind = kind;
        EXPECT_EQ(Written(p, kind, false), ParamsBytes(spec).Data());
        // Writing as switched off only adds bit 0x80 to the flag word; nothing else in the record
        // changes.
        spec.Flags |= 0x80;
        EXPECT_EQ(Written(p, kind, true), ParamsBytes(spec).Data());
    }
    // Step-and-repeat off writes its byte alone.
    TParametriOperazione p(0);
    FillAsFixture(p, 1);
    p.XformOn = 0;
    TParamsBytesSpec spec;
    // The spec must drop the counts and spacings too, matching what the writer leaves out.
    spec.XformOn = 0;
    EXPECT_EQ(Written(p, 1, false), ParamsBytes(spec).Data());
}

TEST(OperationParameters, LatheHomeIsExactInItsStoredCopyAndSingleInItsOwn)
{
    TParametriOperazione p(0);
    p.CreateToolData(7);
    // One third is not exact as a float, so a round trip through a single precision value differs
    // from the double.
    p.LatheHome = {1.0 / 3.0, -2.0 / 3.0};
    // The lead lengths take the same values to show that they, unlike the lathe home, keep full
    // double precision.
    p.LeadInLength = p.LatheHome.X;
    p.LeadOutLength = p.LatheHome.Z;
    TMemoryStream stream;
    p.SaveToStream(stream, 7, false);
    stream.SetPosition(0);
    TParametriOperazione back(0);
    back.CreateToolData(7);
    // "QV-3.6" is the layout SaveToStream writes, as the byte comparisons above show.
    back.LoadFromStream(stream, "QV-3.6", 7);
    EXPECT_EQ(back.LeadInLength, 1.0 / 3.0);
    EXPECT_EQ(back.LeadOutLength, -2.0 / 3.0);
    EXPECT_EQ(back.LatheHome.X, double(float(1.0 / 3.0)));
    EXPECT_EQ(back.LatheHome.Z, double(float(-2.0 / 3.0)));
    EXPECT_NE(back.LatheHome.X, 1.0 / 3.0);
    // Kind 7 gets a lathe record, as in the kind table further down.
    EXPECT_EQ(back.ToolData->Kind(), EToolKind::Lathe);
}

TEST(OperationParameters, LettersWithoutLabelWriteAnEmptyLabelThatReadsBack)
{
    TParametriOperazione p(0);
    FillAsFixture(p, 1);
    // A kind 1 fill has no label, yet writing as kind 12 must still produce a label block, the
    // empty one from EmptyLabelBytes.
    ASSERT_EQ(p.Labels, nullptr);
    TParamsBytesSpec spec;
    spec.Kind = 12;
    spec.Label = EmptyLabelBytes();
    const TBytes expected = ParamsBytes(spec);
    EXPECT_EQ(Written(p, 12, false), expected.Data());
    // Reading back gives an empty label object, not a null one.
    const auto back = ReadParams(expected, "QV-3.6", 12);
    ASSERT_NE(back->Labels, nullptr);
    EXPECT_EQ(back->Labels->LabelCount(), 0);
    // Fields after the label still read correctly, so the empty label takes exactly the bytes the
    // reader expects.
    EXPECT_EQ(back->RetractZ, 7.5);
    EXPECT_EQ(back->StepCountX, 3);
}

TEST(OperationParameters, DamagedRecordsAreRefusedAsInvalidStreams)
{
    TParamsBytesSpec spec;
    spec.Kind = 12;
    const std::vector<uint8_t> whole = ParamsBytes(spec).Data();
    // Cut anywhere: the record never reads as complete. The last byte read
    // may be the step-and-repeat's, so every cut must raise.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // Each prefix from 0 bytes up to one short of the whole record is tried.
        TMemoryStream in(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        TParametriOperazione p(0);
        try {
            p.LoadFromStream(in, "QV-3.6", 12);
            ADD_FAILURE() << "a record cut at " << cut << " was read";
        } catch (const ECADFileNotValid& e) {
            // The exception text is checked exactly, not just its type.
            EXPECT_STREQ(e.what(), "LoadFromStream: Invalid stream.");
        }
    }
    // A tab count beyond the stream, and a kind without a tool record.
    TParamsBytesSpec huge;
    TBytes bytes = MillDocumentBytes("T1");
    // The 0x7FFFFFFF is the tab count, followed by the tab width, thickness and flags; only one
    // tab follows, so the count runs past the end of the stream.
    bytes.I32(0).F64(0).U8(0).I32(0).F64(0).I32(0).F64(0).U8(0).U8(0).I32(0x7FFFFFFF).F64(1).F64(0.5).U8(1).U8(0);
    AppendTab(bytes, 0);
    TMemoryStream in(bytes.Data());
    TParametriOperazione p(0);
    EXPECT_THROW(p.LoadFromStream(in, "QV-3.6", 1), ECADFileNotValid);
    TMemoryStream good(ParamsBytes(huge).Data());
    TParametriOperazione none(0);
    // Kind 10 has no tool record, so otherwise valid bytes still cannot be read for it.
    none.CreateToolData(10);
    EXPECT_THROW(none.LoadFromStream(good, "QV-3.6", 10), ECADFileNotValid);
}

// The pages take 0 to 99 rough and finishing passes (a pocket and a
// drilling store 0 rough passes): counts beyond make the record damaged,
// before the generators add them up.
TEST(OperationParameters, PassCountsBeyondWhatThePagesTakeAreDamaged)
{
    const struct {
        int32_t Rough, Finish;
        bool Read;
    } cases[] = {{0, 0, true},       {99, 99, true},      {1, 0, true},         {100, 0, false},
                 {0, 100, false},    {-1, 1, false},      {1, -1, false},       {0x7FFFFFF8, 0x7FFFFFF8, false},
                 {INT32_MIN, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rough) + " " + std::to_string(c.Finish));
        TParamsBytesSpec spec;
        spec.RoughCount = c.Rough;
        spec.FinishCount = c.Finish;
        TMemoryStream in(ParamsBytes(spec).Data());
        TParametriOperazione p(0);
        if (c.Read) {
            // Accepted counts are kept exactly as stored.
            ASSERT_NO_THROW(p.LoadFromStream(in, "QV-3.6", 1));
            EXPECT_EQ(p.RoughCount, c.Rough);
            EXPECT_EQ(p.FinishCount, c.Finish);
        } else {
            EXPECT_THROW(p.LoadFromStream(in, "QV-3.6", 1), ECADFileNotValid);
        }
    }
}

// Creating parameters for an operation kind: its tool record and its tool
// library, made current from the configuration's tools folder.
class OperationParametersCreate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each library file sits in a "tools" folder under the temporary directory, which the
        // configuration treats as its tools folder.
        std::filesystem::create_directories(m_Dir.Path() / "tools");
        // Every library file holds two records, which the count checks in the tests rely on.
        WriteFileBytes(m_Dir.File("tools/Tools_mm.tlb"),
                       Concat({MillLibraryBytes(1, "Flat 3", 3, 0), MillLibraryBytes(2, "Ball 6", 6, 2)}));
        WriteFileBytes(m_Dir.File("tools/Lathe_mm.rlb"), Concat({LatheBytes(1, "VNMG", 0.4), LatheBytes(2, "DCMT", 0.8)}));
        WriteFileBytes(m_Dir.File("tools/Laser_mm.llb"), Concat({LaserBytes("Cut", 0.1), LaserBytes("Engrave", 0.15)}));
        // The configuration is built on the temporary directory, so library paths resolve inside
        // it.
        m_Config = std::make_unique<TAppConfig>(m_Dir.Path().string());
        // Clears any library a previous test left current, so only this test's operations make one
        // current.
        SetCurrentToolLibrary(nullptr);
    }
    void TearDown() override
    {
        // The current library is cleared before the views, because the library may still refer to
        // lists that a test owns.
        SetCurrentToolLibrary(nullptr);
        SetToolLibraryViews({});
        m_Config.reset();
    }

    TToolLanguage m_Language;
    // Records the messages reported while a test runs; the tests check them for the
    // missing-library case.
    TRecordingNotifier m_Notifier;
    TTempDir m_Dir;
    std::unique_ptr<TAppConfig> m_Config;
};

TEST_F(OperationParametersCreate, EachKindTakesItsToolRecordAndLibrary)
{
    struct TCase {
        int Kind;
        int Record;  // -1 none, else EToolKind
        int Library; // -1 none, else EToolKind
    };
    constexpr int mill = int(EToolKind::Mill), lathe = int(EToolKind::Lathe), laser = int(EToolKind::Laser);
    // Kinds 0, 4 and 6 get a mill record but open no library; kind 10 gets neither; 7 and 11 are
    // lathe; 8, 9 and 13 are laser.
    const TCase cases[] = {{0, mill, -1},     {1, mill, mill},   {2, mill, mill},     {3, mill, mill},
                           {4, mill, -1},     {5, mill, mill},   {6, mill, -1},       {7, lathe, lathe},
                           {8, laser, laser}, {9, laser, laser}, {10, -1, -1},        {11, lathe, lathe},
                           {12, mill, mill},  {13, laser, laser}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        // Reset per case so a library opened by the previous kind is not mistaken for one opened
        // by this kind.
        SetCurrentToolLibrary(nullptr);
        TParametriOperazione p(c.Kind);
        EXPECT_EQ(p.OpKind, c.Kind);
        EXPECT_FALSE(p.RetractOn);
        EXPECT_EQ(p.Tabs.Count(), 0);
        EXPECT_EQ(p.StepCountX, 1);
        EXPECT_EQ(p.StepCountY, 1);
        // -1 stands for no tool record, matching the table.
        EXPECT_EQ(p.ToolData ? int(p.ToolData->Kind()) : -1, c.Record);
        TLibreriaUtBase* lib = CurrentToolLibrary();
        ASSERT_EQ(lib ? int(lib->Kind()) : -1, c.Library);
        if (!lib)
            continue;
        EXPECT_EQ(lib->Count(), 2);
        // A lathe operation starts with the first insert of its library; a
        // mill or laser record waits for the page.
        EXPECT_EQ(p.ToolData->ToolName, c.Library == lathe ? "VNMG" : "");
    }
    // No kind reports anything when every library file is present.
    EXPECT_TRUE(m_Notifier.Messages().empty());
}

TEST_F(OperationParametersCreate, SettingThatDoesNotExistFallsBackToTheToolsFolder)
{
    // The defaults name "Tools_mm.tlb" without a folder; one written on
    // another machine names a folder that is not here.
    AppConfig().LaserLib = "C:\\Kestrabel\\tools\\Laser_mm.llb";
    // Creating a kind 1 operation rewrites ToolsLib to the full path in the tools folder.
    TParametriOperazione mill(1);
    EXPECT_EQ(AppConfig().ToolsLib, m_Dir.File("tools/Tools_mm.tlb"));
    TParametriOperazione laser(9);
    // The laser setting keeps its file name but is moved to the local tools folder.
    EXPECT_EQ(AppConfig().LaserLib, m_Dir.File("tools/Laser_mm.llb"));
    ASSERT_NE(CurrentToolLibrary(), nullptr);
    // Record 1 is the second laser record, so the file in the tools folder was the one loaded.
    EXPECT_EQ(CurrentToolLibrary()->Record(1).ToolName, "Engrave");

    // A setting that exists is used as it is.
    WriteFileBytes(m_Dir.File("mine.tlb"), MillLibraryBytes(9, "Mine", 2, 0).Data());
    // mine.tlb exists, so it must be kept exactly as set.
    AppConfig().ToolsLib = m_Dir.File("mine.tlb");
    TParametriOperazione own(2);
    EXPECT_EQ(AppConfig().ToolsLib, m_Dir.File("mine.tlb"));
    EXPECT_EQ(CurrentToolLibrary()->Record(0).ToolName, "Mine");

    // A library found nowhere: reported with the file name, nothing loaded.
    AppConfig().ToolsLib = "Missing.tlb";
    // "Missing.tlb" is looked for in the tools folder and not found there either.
    TParametriOperazione missing(3);
    ASSERT_EQ(m_Notifier.Messages().size(), 1u);
    // The reported path is the tools-folder one, followed by " unreadable".
    EXPECT_EQ(m_Notifier.Messages()[0].Text, m_Dir.File("tools/Missing.tlb") + " unreadable");
    // A library is still made current, with no records, instead of none at all.
    EXPECT_EQ(CurrentToolLibrary()->Count(), 0);
}

TEST_F(OperationParametersCreate, LibraryFillsTheToolWindowsListAndPage)
{
    TFakeToolList millList, latheList;
    TFakeToolPage page;
    TToolLibraryViews views;
    // The mill and lathe sides share one fake page, so the page texts show whichever library
    // filled it last.
    views.MillList = &millList;
    views.MillPage = &page;
    views.LatheList = &latheList;
    views.LathePage = &page;
    SetToolLibraryViews(views);

    TParametriOperazione contour(1);
    // Each caption is the tool name followed by its diameter as "(D n)".
    EXPECT_EQ(millList.Captions, (std::vector<std::string>{"Flat 3(D 3)", "Ball 6(D 6)"}));
    EXPECT_EQ(millList.Selected, 0);
    EXPECT_EQ(page.Texts["txtUtName"], "Flat 3");
    EXPECT_EQ(page.Texts["lblToolsLibName"], m_Dir.File("tools/Tools_mm.tlb"));

    // An operation opened for editing keeps its own insert.
    TParametriOperazione lathe(11);
    lathe.ToolData->ToolName = "Own";
    // With false, the operation's own record is kept; with true, it is replaced by the first
    // insert of the library.
    lathe.SelectToolLibrary(11, false);
    EXPECT_EQ(lathe.ToolData->ToolName, "Own");
    EXPECT_EQ(latheList.Captions.size(), 2u);
    // Making the lathe library current emptied the mill list.
    EXPECT_EQ(millList.Captions.size(), 0u); // the mill library went with its list
    lathe.SelectToolLibrary(11, true);
    EXPECT_EQ(lathe.ToolData->ToolName, "VNMG");
    // New lathe records start from the operation's insert, as long as the
    // operation has it.
    auto* library = dynamic_cast<TTornioLib*>(CurrentToolLibrary());
    ASSERT_NE(library, nullptr);
    // The lathe library holds a pointer to the operation's own tool record.
    EXPECT_EQ(library->OperationTool(), lathe.ToolData.get());
    lathe.CreateToolData(11);
    // Replacing the tool record clears the library's pointer, so it never points at the record
    // just dropped.
    EXPECT_EQ(library->OperationTool(), nullptr);
    {
        // A new lathe operation makes a new library current, pointing at its own record.
        TParametriOperazione gone(7);
        library = dynamic_cast<TTornioLib*>(CurrentToolLibrary());
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->OperationTool(), gone.ToolData.get());
    }
    // Destroying the operation at the end of the scope cleared the pointer.
    EXPECT_EQ(library->OperationTool(), nullptr);
    SetCurrentToolLibrary(nullptr); // before its list goes
}
