#include "app/FileCommands.h"

#include "app/MachiningHooks.h"
#include "app/PictureFile.h"
#include "cad/program/QV_00Prog.h"
#include "cam/ops/OpManager.h"
#include "core/settings/AppConfig.h"
#include "core/file/DocumentFile.h"
#include "core/entities/Block2D.h"
#include "core/entities/EntityRegistration.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/entities/Line2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/Stream.h"
#include "core/file/UndoRedo.h"
#include "core/model/Layers.h"
#include "cam/tools/LibreriaUtBase.h"
#include "nc/ui/NodraMain.h"
#include "nc/writer/ScriveGCode.h"
#include "platform/RegularFile.h"
#include "tests/nc/grbl/GrblTestFakes.h"
#include "tests/support/PipeRelease.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RleBmp.h"
#include "tests/support/RecordingSeams.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using kbtest::TBytes;

// A binary STL of facets right triangles side by side, under a count.
std::vector<uint8_t> BinaryStl(uint32_t count, int facets)
{
    TBytes stl;
    stl.Str(std::string(80, ' ')).U32(count);
    for (int i = 0; i < facets; ++i) {
        stl.F32(0).F32(0).F32(1);
        stl.F32(float(i)).F32(0).F32(0).F32(float(i) + 1).F32(0).F32(0).F32(float(i)).F32(1).F32(0);
        stl.U8(0).U8(0);
    }
    return stl.Data();
}

struct FileCommands : ::testing::Test {
    FileCommands() : Config(""), Commands(Doc, Prg, View, Config)
    {
        RegisterEntityClasses();
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        // A document of three lines, written by the document itself.
        TQV_01Cmp2D source;
        for (int i = 0; i < 3; ++i)
            source.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, i), Point2D(10, i)));
        DocumentFile = Dir.File("three.kvx");
        source.SaveToFile(DocumentFile);
    }
    ~FileCommands() override { SetLanguageIni(nullptr); }

    void AddLine() { Doc.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, 0), Point2D(1, 1))); }
    // A document of an insert of the source block "HOLE" and a line,
    // written by the document itself, as its bytes.
    std::vector<uint8_t> BlockDocument()
    {
        TQV_01Cmp2D source;
        std::vector<std::unique_ptr<TObject2D>> children;
        children.push_back(std::make_unique<TLine2D>(0, Point2D(0, 0), Point2D(1, 1)));
        TSourceBlock2D* hole =
            source.AddSourceBlock(std::make_unique<TSourceBlock2D>(-1, std::move(children), "HOLE"));
        source.AddObject(-1, std::make_unique<TBlock2D>(0, hole));
        source.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, 0), Point2D(5, 5)));
        const std::string file = Dir.File("hole.kvx");
        source.SaveToFile(file);
        return kbtest::ReadFileBytes(file);
    }
    // Where the 13-byte name "HOLE" stands in bytes from position from on.
    static size_t HoleNameAt(const std::vector<uint8_t>& bytes, size_t from)
    {
        const uint8_t name[13] = {'H', 'O', 'L', 'E'};
        return std::search(bytes.begin() + static_cast<ptrdiff_t>(from), bytes.end(), name, name + 13) -
               bytes.begin();
    }
    // The text of the one message shown since the notifier was cleared.
    std::string Shown() const
    {
        if (Notifier.Messages().size() != 1)
            return std::to_string(Notifier.Messages().size()) + " messages";
        return Notifier.Messages()[0].Text;
    }
    size_t Warnings() const
    {
        size_t n = 0;
        for (const auto& m : Notifier.Messages())
            n += (!m.Question && m.Kind == EMessageKind::Warning) ? 1 : 0;
        return n;
    }

    kbtest::TTempDir Dir;
    kbtest::TRecordingNotifier Notifier;
    kbtest::TRecordingWorkMonitor Monitor;
    kbtest::TRecordingDocumentView View;
    TAppConfig Config;
    TQV_01Cmp2D Doc;
    TQV_00Prog Prg;
    TFileCommands Commands;
    std::string DocumentFile;
};

TEST_F(FileCommands, ADrawingIsReplacedOnlyAfterYes)
{
    struct TCase {
        EUserAnswer Answer;
        int32_t Objects;
        TOpenedFileKind Kind;
    };
    for (const TCase& c : {TCase{EUserAnswer::Yes, 3, TOpenedFileKind::Document},
                           TCase{EUserAnswer::No, 1, TOpenedFileKind::None},
                           TCase{EUserAnswer::Dismissed, 1, TOpenedFileKind::None}}) {
        TQV_01Cmp2D doc;
        TFileCommands commands(doc, Prg, View, Config);
        doc.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, 0), Point2D(1, 1)));
        Notifier.Clear();
        Notifier.QueueAnswer(c.Answer);
        std::string opened;
        commands.OnFileOpened = [&](const std::string& name) { opened = name; };
        commands.OpenGeo(DocumentFile, false);
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_TRUE(Notifier.Messages()[0].Question);
        EXPECT_EQ(Notifier.Messages()[0].Text, LangText(LangKeys::String::ClearDrawing));
        EXPECT_EQ(doc.ObjectsCount(), c.Objects);
        EXPECT_EQ(commands.OpenedFile().Kind, c.Kind);
        EXPECT_EQ(opened.empty(), c.Kind != TOpenedFileKind::Document);
    }
}

TEST_F(FileCommands, OpeningADocumentRecordsItAndFitsTheView)
{
    Commands.OpenGeo(DocumentFile, false);
    EXPECT_TRUE(Notifier.Messages().empty()); // an empty drawing is not asked about
    EXPECT_EQ(Doc.ObjectsCount(), 3);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Document);
    EXPECT_EQ(Commands.OpenedFile().FileName, DocumentFile);
    EXPECT_EQ(View.Zooms.size(), 1u);
    EXPECT_EQ(Monitor.BusyDepth, 0);
    ASSERT_FALSE(Monitor.StatusMessages.empty());
    EXPECT_EQ(Monitor.StatusMessages.back(), "");
}

TEST_F(FileCommands, MergingNeverAsksAndForgetsTheName)
{
    AddLine();
    Commands.OpenGeo(DocumentFile, true);
    EXPECT_TRUE(Notifier.Messages().empty());
    EXPECT_EQ(Doc.ObjectsCount(), 4);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Document);
    EXPECT_TRUE(Commands.OpenedFile().FileName.empty());
}

TEST_F(FileCommands, AFileOfAnotherKindIsRefusedWithAWarning)
{
    const std::string other = Dir.File("part.txt");
    kbtest::WriteFileText(other, "0\nEOF\n");
    Commands.OpenGeo(other, false);
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_EQ(Notifier.Messages().back().Text, LangText(LangKeys::String::FileNotOpened));
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
    EXPECT_EQ(Doc.ObjectsCount(), 0);
}

TEST_F(FileCommands, ADamagedDocumentFailsLoudly)
{
    // A valid signature, then a layer section that does not start with 1;
    // and a missing file. Each is one error box with the reader's reason.
    const std::string damaged = Dir.File("damaged.KVX");
    kbtest::WriteFileBytes(damaged, TBytes().Str("QV-3.6").I16(7).I32(-1).Data());
    for (const std::string& file : {damaged, Dir.File("missing.kvx")}) {
        SCOPED_TRACE(file);
        Notifier.Clear();
        Commands.OpenGeo(file, false);
        EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
        EXPECT_EQ(Monitor.BusyDepth, 0);
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages()[0].Kind, EMessageKind::Error);
        EXPECT_FALSE(Notifier.Messages()[0].Text.empty());
    }
}

TEST_F(FileCommands, ReplacingTheDrawingForgetsItsUndoSteps)
{
    TUndoRedo journal(Doc);
    TUndoRedo* previous = SetUndoJournal(&journal);
    AddLine();
    ASSERT_TRUE(journal.AddUndo(TUndoKind::NewObjects, {0}));

    // Refused before anything was read: the drawing and its step stay.
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(Dir.File("missing.kvx"), false);
    EXPECT_EQ(journal.Steps().size(), 1u);
    // A merge keeps the step too; a load in place of the drawing does not.
    Commands.OpenGeo(DocumentFile, true);
    EXPECT_EQ(journal.Steps().size(), 1u);
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(DocumentFile, false);
    EXPECT_TRUE(journal.Steps().empty());
    EXPECT_EQ(Doc.ObjectsCount(), 3);
    SetUndoJournal(previous);
}

// The document's bytes as it would save them.
std::vector<uint8_t> DrawingBytes(TQV_01Cmp2D& doc)
{
    TMemoryStream stream;
    doc.SaveToStream(stream);
    return stream.Data();
}

TEST_F(FileCommands, AFailedOpenLeavesTheDrawingAndItsFileAsTheyWere)
{
    TUndoRedo journal(Doc);
    TUndoRedo* previous = SetUndoJournal(&journal);
    Commands.OpenGeo(DocumentFile, false);
    ASSERT_TRUE(journal.AddUndo(TUndoKind::NewObjects, {0}));
    Doc.Layers().GetLayer(1).SetPenColor(0x000000FF);
    Doc.Layers().GetLayer(2).SetVisible(0);
    Doc.SetCurrentLayer(1);
    const std::vector<uint8_t> before = DrawingBytes(Doc);

    const std::string text = Dir.File("notes.dxf");
    kbtest::WriteFileText(text, "These are notes, not a drawing.\n");
    const std::string foreign = Dir.File("foreign.kvx");
    kbtest::WriteFileBytes(foreign, TBytes().Str("ZZ-9.9").I16(1).I16(256).Data());
    // Damaged files that yield nothing: a DXF cut inside its TABLES, a
    // document cut inside its layers, an SVG without a shape, an STL
    // without a facet.
    const std::string cutDxf = Dir.File("cut.dxf");
    kbtest::WriteFileText(cutDxf, "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nWalls\n");
    const std::string cutKvx = Dir.File("cut.kvx");
    kbtest::WriteFileBytes(cutKvx, TBytes().Str("QV-3.6").I16(1).I16(3).Data());
    const std::string emptySvg = Dir.File("empty.svg");
    kbtest::WriteFileText(emptySvg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"></svg>");
    const std::string emptyStl = Dir.File("empty.stl");
    kbtest::WriteFileText(emptyStl, "solid e\nendsolid e\n");
    // A document and a DXF file without a fault, and nothing in them.
    const std::string emptyKvx = Dir.File("empty.kvx");
    TQV_01Cmp2D().SaveToFile(emptyKvx);
    const std::string emptyDxf = Dir.File("empty.dxf");
    kbtest::WriteFileText(emptyDxf, "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    // Entities under a damaged section head, and facets under a count of 0.
    const std::string damagedDxf = Dir.File("damaged.dxf");
    kbtest::WriteFileText(damagedDxf, "0\nSECTIOM\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                                      "0\nENDSEC\n0\nEOF\n");
    const std::string uncountedStl = Dir.File("uncounted.stl");
    kbtest::WriteFileBytes(uncountedStl, BinaryStl(0, 46));
    const std::string refused = LangText(LangKeys::String::FileNotOpened);
    const std::string nothing = LangText(LangKeys::String::NothingRead);
    const std::string damage = LangText(LangKeys::String::DxfDamaged).substr(0, 20);
    const struct {
        std::string File;
        EMessageKind Last; // the open's one message after the question
        std::string Starts, Ends; // of its text
    } cases[] = {{text, EMessageKind::Warning, refused, refused},
                 {Dir.File("missing.dxf"), EMessageKind::Warning, refused, refused},
                 {foreign, EMessageKind::Error, "", ""},
                 {Dir.File("missing.kvx"), EMessageKind::Error, "", ""},
                 {cutDxf, EMessageKind::Warning, damage, nothing},
                 {cutKvx, EMessageKind::Error, "", nothing},
                 {emptySvg, EMessageKind::Warning, nothing, nothing},
                 {emptyStl, EMessageKind::Warning, nothing, nothing},
                 {emptyKvx, EMessageKind::Warning, nothing, nothing},
                 {emptyDxf, EMessageKind::Warning, nothing, nothing},
                 {damagedDxf, EMessageKind::Warning, damage, nothing},
                 {uncountedStl, EMessageKind::Warning,
                  LangFormat(LangText(LangKeys::String::StlFacetsUncounted), {"0", "46"}), nothing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        Notifier.Clear();
        Notifier.QueueAnswer(EUserAnswer::Yes);
        bool told = false;
        Commands.OnFileOpened = [&](const std::string&) { told = true; };
        Commands.OnFilePartlyRead = [&](const std::string&) { told = true; };
        Commands.OpenGeo(c.File, false);
        ASSERT_EQ(Notifier.Messages().size(), 2u); // the question, then one box that says what happened
        EXPECT_EQ(Notifier.Messages().back().Kind, c.Last);
        const std::string& said = Notifier.Messages().back().Text;
        EXPECT_TRUE(said.starts_with(c.Starts)) << said;
        EXPECT_TRUE(said.ends_with(c.Ends)) << said;
        // The reader's texts without the names of its routines.
        EXPECT_EQ(Notifier.Messages().back().Text.find("TQVCmp."), std::string::npos);
        EXPECT_FALSE(told);
        EXPECT_EQ(Doc.CurrentLayer(), 1);
        EXPECT_EQ(Doc.Layers().GetLayer(1).Pen().Color, 0x000000FFu);
        EXPECT_EQ(DrawingBytes(Doc), before);
        EXPECT_EQ(Doc.Layers().GetLayer(2).Visible(), 0);
        EXPECT_EQ(journal.Steps().size(), 1u);
        EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
        EXPECT_EQ(Commands.OpenedFile().FileName, DocumentFile);
    }
    SetUndoJournal(previous);
}

TEST_F(FileCommands, NewAndAReplacingOpenStartFromTheLayerDefaults)
{
    const std::string dxf = Dir.File("one.dxf");
    kbtest::WriteFileText(dxf, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                               "0\nENDSEC\n0\nEOF\n");
    // What a drawing may leave in its layers.
    const auto spoil = [&] {
        AddLine();
        TQV_21Layer& layer = Doc.Layers().GetLayer(0);
        layer.SetVisible(0);
        layer.SetActive(0);
        layer.SetName("Spoilt");
        layer.SetPenColor(0x00123456);
        layer.SetBrushStyle(1);
        Doc.Layers().GetLayer(7).SetSavedObjects(0);
    };
    const auto expectDefaults = [&] {
        const TQV_21Layer& layer = Doc.Layers().GetLayer(0);
        EXPECT_EQ(layer.Visible(), 1);
        EXPECT_EQ(layer.Active(), 1);
        EXPECT_EQ(layer.Name(), "Layer_0");
        EXPECT_EQ(layer.Pen().Color, Config.DefLayers);
        EXPECT_EQ(layer.Brush().Style, BrushStyleSolid);
        EXPECT_FALSE(layer.Modified());
        EXPECT_EQ(Doc.Layers().GetLayer(7).SavedObjects(), 1);
    };
    spoil();
    Commands.sbtNewClick();
    expectDefaults();
    spoil();
    Commands.OpenGeo(DocumentFile, false);
    expectDefaults();
    spoil();
    Commands.OpenGeo(dxf, false);
    EXPECT_EQ(Doc.ObjectsCount(), 1);
    expectDefaults();

    // A merge keeps them.
    spoil();
    Commands.OpenGeo(DocumentFile, true);
    EXPECT_EQ(Doc.Layers().GetLayer(0).Visible(), 0);
    EXPECT_EQ(Doc.Layers().GetLayer(0).Name(), "Spoilt");
}

TEST_F(FileCommands, ACancelledDialogChangesNothing)
{
    AddLine();
    Config.FilePath_Geo = Dir.Path().string();
    // The question comes first; its Yes clears nothing before a file is read.
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Notifier.QueueFileName("");
    Commands.OpenGeo("", false);
    EXPECT_EQ(Notifier.Prompts(),
              (std::vector<std::string>{"checked " + LangText(LangKeys::String::ClearDrawing), "open"}));
    EXPECT_EQ(Notifier.LastFileRequest().Folder, Dir.Path().string());
    // Both cases of each extension are listed: the file system tells them apart.
    ASSERT_FALSE(Notifier.LastFileRequest().Filters.empty());
    EXPECT_EQ(FileFilterText(Notifier.LastFileRequest().Filters[0]).rfind("Bitmap/Vector files (*.kvx *.KVX *.bmp", 0), 0u);
    EXPECT_EQ(Notifier.Messages().size(), 1u); // the question only
    EXPECT_EQ(Doc.ObjectsCount(), 1);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::None);

    // A chosen file's folder is where the next dialog starts.
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Notifier.QueueFileName(DocumentFile);
    Commands.OpenGeo("", false);
    EXPECT_EQ(Doc.ObjectsCount(), 3);
    EXPECT_EQ(Config.FilePath_Geo, Dir.Path().string());
}

} // namespace

TEST_F(FileCommands, ADxfFileReplacesTheDrawingAsItStands)
{
    const std::string dxf = Dir.File("part.DXF");
    kbtest::WriteFileText(dxf, "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                               "0\r\nLINE\r\n8\r\n0\r\n10\r\n1.5\r\n20\r\n2\r\n30\r\n0\r\n"
                               "11\r\n4\r\n21\r\n6\r\n31\r\n0\r\n"
                               "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    AddLine();
    int replaced = 0;
    Commands.OnDrawingReplaced = [&] { ++replaced; };
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(dxf, false);
    EXPECT_EQ(Warnings(), 0u);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::DXF);
    EXPECT_EQ(Commands.OpenedFile().FileName, dxf);
    EXPECT_EQ(replaced, 1);
    ASSERT_EQ(Doc.ObjectsCount(), 1); // the line drawn before is gone
    {
        TGraphicObjIterator it = Doc.Objects().GetIterator();
        auto* line = dynamic_cast<TLine2D*>(it.First());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Points().Get(0).X, 1.5);
        EXPECT_EQ(line->Points().Get(1).Y, 6.0);
    }
    EXPECT_EQ(View.Zooms.size(), 1u);

    // A DXF that cannot be opened is a failed open with its warning.
    Notifier.Clear();
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(Dir.File("missing.dxf"), false);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
    EXPECT_EQ(Notifier.Messages().back().Text, LangText(LangKeys::String::FileNotOpened));
}

// --- Save, Save As and New ------------------------------------------------------

namespace {

// The end points of every line of a document, in list order.
std::vector<std::pair<TPoint2D, TPoint2D>> LineEnds(TQV_01Cmp2D& doc)
{
    std::vector<std::pair<TPoint2D, TPoint2D>> ends;
    for (int32_t id = 0; id < 64; ++id) {
        if (auto* line = dynamic_cast<TLine2D*>(doc.GetObject(id)))
            ends.emplace_back(line->Points().Get(0), line->Points().Get(1));
    }
    return ends;
}

} // namespace

TEST_F(FileCommands, SaveAsWritesADocumentThatLoadsBackEqual)
{
    Doc.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(1.5, -2), Point2D(7, 3.25)));
    Doc.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(-4, 0), Point2D(0, 9)));
    const std::string target = Dir.File("saved.kvx");
    std::string shown;
    Notifier.QueueFileName(target);
    Commands.OnFileSaved = [&](const std::string& name) { shown = name; };
    ASSERT_TRUE(Commands.MySaveAsClick());
    EXPECT_EQ(Notifier.LastFileRequest().FileName, "*");
    EXPECT_EQ(Notifier.LastFileRequest().DefaultSuffix, "kvx");
    EXPECT_TRUE(Notifier.LastFileRequest().OverwritePrompt);
    EXPECT_EQ(shown, Commands.OpenedFile().FileName);
    EXPECT_EQ(std::filesystem::path(shown).filename(), "saved.kvx");
    EXPECT_TRUE(Notifier.Messages().empty());
    Notifier.Clear();

    TQV_01Cmp2D loaded;
    (void)loaded.LoadFromFile(target, false);
    EXPECT_EQ(loaded.ObjectsCount(), 2);
    const auto expected = LineEnds(Doc);
    const auto actual = LineEnds(loaded);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].first.X, expected[i].first.X);
        EXPECT_EQ(actual[i].first.Y, expected[i].first.Y);
        EXPECT_EQ(actual[i].second.X, expected[i].second.X);
        EXPECT_EQ(actual[i].second.Y, expected[i].second.Y);
    }

    // Save now writes to that file without asking.
    AddLine();
    Notifier.Strict = true;
    ASSERT_TRUE(Commands.MySaveClick());
    EXPECT_TRUE(Notifier.Prompts().empty());
    TQV_01Cmp2D again;
    (void)again.LoadFromFile(target, false);
    EXPECT_EQ(again.ObjectsCount(), 3);
}

TEST_F(FileCommands, SaveOfAnImportedOrUnnamedDrawingAsksForAName)
{
    // After a DXF open the current file is not a document: Save is Save As,
    // and the suggestion is the imported name without its extension.
    const std::string dxf = Dir.File("part.dxf");
    kbtest::WriteFileText(dxf, "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n0\r\n"
                               "11\r\n5\r\n21\r\n5\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
    Commands.OpenGeo(dxf, false);
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::DXF);
    Notifier.QueueFileName("");
    EXPECT_FALSE(Commands.MySaveClick());
    EXPECT_EQ(Notifier.LastFileRequest().FileName, std::filesystem::path(Commands.OpenedFile().FileName).replace_extension().string());
}

TEST_F(FileCommands, SaveAsWritesOnlyDocuments)
{
    struct TCase {
        const char* Name;
        EMessageKind Kind;
        std::string Text;
    };
    AddLine();
    for (const TCase& c : {TCase{"out.dxf", EMessageKind::Information, LangText(LangKeys::String::FormatNotWritten)},
                           TCase{"out.HGL", EMessageKind::Information, LangText(LangKeys::String::FormatNotWritten)},
                           TCase{"out.svg", EMessageKind::Warning, LangText(LangKeys::String::FileNotOpened)},
                           TCase{"out", EMessageKind::Warning, LangText(LangKeys::String::FileNotOpened)}}) {
        SCOPED_TRACE(c.Name);
        Notifier.Clear();
        const std::string target = Dir.File(c.Name);
        Notifier.QueueFileName(target);
        EXPECT_FALSE(Commands.MySaveAsClick());
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_TRUE(Commands.OpenedFile().FileName.empty());
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages()[0].Kind, c.Kind);
        EXPECT_EQ(Notifier.Messages()[0].Text, c.Text);
    }
    // An empty drawing is not saved and no name is asked for.
    TQV_01Cmp2D empty;
    TFileCommands commands(empty, Prg, View, Config);
    Notifier.Clear();
    Notifier.Strict = true;
    EXPECT_FALSE(commands.MySaveClick());
    EXPECT_TRUE(Notifier.Prompts().empty());
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangText(LangKeys::String::NothingToSave));
}

TEST_F(FileCommands, AFailedSaveReportsAndKeepsTheDrawing)
{
    AddLine();
    const std::string good = Dir.File("good.kvx");
    Notifier.QueueFileName(good);
    ASSERT_TRUE(Commands.MySaveAsClick());
    const auto before = kbtest::ReadFileBytes(good);

    AddLine();
    bool saved = false;
    Commands.OnFileSaved = [&](const std::string&) { saved = true; };
    Notifier.QueueFileName(Dir.File("no-such-folder/lost.kvx"));
    Notifier.Clear();
    EXPECT_FALSE(Commands.MySaveAsClick());
    EXPECT_FALSE(saved);
    EXPECT_EQ(Doc.ObjectsCount(), 2);
    EXPECT_EQ(Commands.OpenedFile().FileName, good);
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Kind, EMessageKind::Error);
    // What went wrong, without the name of the writer's routine.
    const std::string& said = Notifier.Messages()[0].Text;
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(said.find("SaveToFile"), std::string::npos) << said;
    EXPECT_NE(said.find("lost.kvx"), std::string::npos) << said;
    EXPECT_EQ(kbtest::ReadFileBytes(good), before);
}

TEST_F(FileCommands, NewClearsTheDrawingOnlyAfterYes)
{
    TUndoRedo journal(Doc);
    TUndoRedo* previous = SetUndoJournal(&journal);
    Commands.OpenGeo(DocumentFile, false);
    ASSERT_EQ(Doc.ObjectsCount(), 3);
    ASSERT_TRUE(journal.AddUndo(TUndoKind::NewObjects, {0}));
    int cleared = 0;
    int replaced = 0;
    Commands.OnDrawingCleared = [&] { ++cleared; };
    Commands.OnDrawingReplaced = [&] { ++replaced; };

    Notifier.Clear();
    Notifier.QueueChecked(EUserAnswer::No, false);
    Commands.sbtNewClick();
    // The question carries the box that deletes the operations too.
    EXPECT_EQ(Notifier.Prompts(), std::vector<std::string>{"checked " + LangText(LangKeys::String::ClearDrawing)});
    EXPECT_EQ(Notifier.LastCheckText(), LangText(LangKeys::String::DeleteOperationsToo));
    EXPECT_EQ(Doc.ObjectsCount(), 3);
    EXPECT_EQ(journal.Steps().size(), 1u);
    EXPECT_FALSE(Commands.OpenedFile().FileName.empty());
    EXPECT_EQ(cleared, 0);

    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.sbtNewClick();
    EXPECT_EQ(Doc.ObjectsCount(), 0);
    EXPECT_TRUE(journal.Steps().empty());
    EXPECT_TRUE(Commands.OpenedFile().FileName.empty());
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::None);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(replaced, 1);
    // IDs start again at 0.
    AddLine();
    EXPECT_NE(Doc.GetObject(0), nullptr);

    // On an empty drawing New asks nothing.
    Doc.DeleteAllObjects();
    Notifier.Clear();
    Commands.sbtNewClick();
    EXPECT_TRUE(Notifier.Messages().empty());
    SetUndoJournal(previous);
}

// --- What a replacing open takes, and when ------------------------------------------

namespace {

// The comments of the operation list, in list order.
std::vector<std::string> OperationComments()
{
    std::vector<std::string> comments;
    for (int32_t i = 0; i < OpManager().Count(); ++i)
        comments.push_back(OpManager().Operation(i).Comment);
    return comments;
}

struct FileOperations : FileCommands {
    FileOperations() : Hooks(Config)
    {
        TwoOps = WriteDocument("two-ops.kvx", 1, {"a", "b"});
        OneOp = WriteDocument("one-op.kvx", 2, {"c"});
    }
    ~FileOperations() override
    {
        OpManager().DeleteAll();
        SetCurrentOperation(nullptr);
    }
    // A document of that many lines and one operation per comment, written
    // by the document itself.
    std::string WriteDocument(const char* name, int lines, const std::vector<std::string>& comments)
    {
        TQV_01Cmp2D source;
        for (int i = 0; i < lines; ++i)
            source.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, i), Point2D(5, i)));
        OpManager().DeleteAll();
        for (const std::string& comment : comments)
            OpManager().AddOperation(std::make_unique<TOpManagerField>(OpKind::LoaderOld))->Comment = comment;
        const std::string file = Dir.File(name);
        source.SaveToFile(file);
        OpManager().DeleteAll();
        return file;
    }

    TMachiningHooks Hooks;
    std::string TwoOps;
    std::string OneOp;
};

} // namespace

TEST_F(FileOperations, AReplacingOpenTakesTheFilesOperationsOnceItWasRead)
{
    struct TStep {
        const char* What;
        std::string File;
        bool Merge;
        std::optional<bool> Box; // Yes with the box so; none: no question (empty drawing, merge)
        std::vector<std::string> Operations;
        int32_t Objects;
        std::string Name; // the current file afterwards
    };
    const std::string missing = Dir.File("missing.kvx");
    const TStep steps[] = {
        {"first open", TwoOps, false, std::nullopt, {"a", "b"}, 1, TwoOps},
        {"the same again", TwoOps, false, true, {"a", "b"}, 1, TwoOps},
        {"another document", OneOp, false, true, {"c"}, 2, OneOp},
        {"a file that fails", missing, false, true, {"c"}, 2, OneOp},
        // The operations stay; the file's own are left out, and its name
        // is not taken, so that a save cannot drop them from the file.
        {"box unticked", TwoOps, false, false, {"c"}, 1, ""},
        {"merge", TwoOps, true, std::nullopt, {"c", "a", "b"}, 2, ""},
    };
    int cleared = 0;
    Commands.ClearSimulations = [&] { ++cleared; };
    int expectedCleared = 0;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        Notifier.Clear();
        if (step.Box)
            Notifier.QueueChecked(EUserAnswer::Yes, *step.Box);
        else
            Notifier.Strict = true;
        Commands.OpenGeo(step.File, step.Merge);
        Notifier.Strict = false;
        EXPECT_EQ(OperationComments(), step.Operations);
        EXPECT_EQ(Doc.ObjectsCount(), step.Objects);
        EXPECT_EQ(Commands.OpenedFile().FileName, step.Name);
        // The simulations' drawings go with every drawing replaced.
        expectedCleared += (!step.Merge && step.File != missing) ? 1 : 0;
        EXPECT_EQ(cleared, expectedCleared);
        if (step.Box && !*step.Box) {
            ASSERT_FALSE(Notifier.Messages().empty());
            EXPECT_NE(Notifier.Messages().back().Text.find(LangText(LangKeys::String::OperationsKept)),
                      std::string::npos);
        }
    }
    // New with the box unticked keeps the operations; ticked, they go.
    Notifier.QueueChecked(EUserAnswer::Yes, false);
    Commands.sbtNewClick();
    EXPECT_EQ(OperationComments(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(cleared, expectedCleared + 1);
    Commands.OpenGeo(OneOp, false);
    Notifier.QueueChecked(EUserAnswer::Yes, true);
    Commands.sbtNewClick();
    EXPECT_TRUE(OperationComments().empty());
}

// A BMP of 24 bits per pixel, 20 x 10 pixels, every row grey: rows of 60
// bytes from offset 54, the bottom row first.
std::vector<uint8_t> GreyBmp()
{
    TBytes bmp;
    bmp.Str("BM").U32(54 + 600).U32(0).U32(54);
    bmp.U32(40).I32(20).I32(10).U8(1).U8(0).U8(24).U8(0).U32(0).U32(600).I32(2835).I32(2835).U32(0).U32(0);
    for (int i = 0; i < 600; ++i)
        bmp.U8(0x80);
    return bmp.Data();
}

// A BMP header of width x height pixels of 24 bits, and a few bytes of
// pixels: far fewer than it declares.
std::vector<uint8_t> DeclaredBmp(int32_t width, int32_t height)
{
    TBytes bmp;
    bmp.Str("BM").U32(54 + 64).U32(0).U32(54);
    bmp.U32(40).I32(width).I32(height).U8(1).U8(0).U8(24).U8(0).U32(0).U32(0).I32(2835).I32(2835).U32(0).U32(0);
    for (int i = 0; i < 64; ++i)
        bmp.U8(0x80);
    return bmp.Data();
}

// An uncompressed BMP of width pixels whose header declares height rows
// (negative: top-down), holding the rows rowColours gives in file order,
// each one grey; extra bytes follow. bits: 1 (palette black, white; a
// grey of 255 gives white, any other black), 8 (a palette of 256 greys),
// 24, or 32 as bit fields (with their three masks). An OS/2 header (12
// bytes, 24 bits) instead when os2 is set.
std::vector<uint8_t> RowsBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& rowColours,
                             size_t extra = 0, bool os2 = false)
{
    const uint32_t rowBytes = (uint32_t(width) * bits + 31) / 32 * 4;
    const uint32_t palette = bits == 1 ? 2 * 4 : bits == 8 ? 256 * 4 : bits == 32 ? 3 * 4 : 0;
    const uint32_t offset = (os2 ? 26 : 54) + palette;
    TBytes bmp;
    bmp.Str("BM").U32(offset + rowBytes * uint32_t(rowColours.size()) + uint32_t(extra)).U32(0).U32(offset);
    if (os2) {
        bmp.U32(12).I16(int16_t(width)).I16(int16_t(height)).I16(1).I16(int16_t(bits));
    } else {
        bmp.U32(40).I32(width).I32(height).I16(1).I16(int16_t(bits)).U32(bits == 32 ? 3 : 0).U32(0);
        bmp.I32(2835).I32(2835).U32(0).U32(0);
    }
    if (bits == 1)
        bmp.U32(0x00000000).U32(0x00FFFFFF);
    if (bits == 8)
        for (uint32_t i = 0; i < 256; ++i)
            bmp.U32(i * 0x010101u);
    if (bits == 32)
        bmp.U32(0x00FF0000).U32(0x0000FF00).U32(0x000000FF);
    for (const uint8_t grey : rowColours) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 1 && grey == 255)
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
            else if (bits == 8)
                row[size_t(x)] = grey;
            else if (bits >= 24)
                std::fill_n(row.begin() + x * (bits / 8), 3, grey);
        }
        for (const uint8_t byte : row)
            bmp.U8(byte);
    }
    for (size_t i = 0; i < extra; ++i)
        bmp.U8(0x5A);
    return bmp.Data();
}

// A run-length coded BMP of 8 bits whose pixels are the end-of-bitmap code
// alone: whole, however large it declares itself.
std::vector<uint8_t> EmptyRunLengthBmp(int32_t width, int32_t height)
{
    TBytes bmp;
    bmp.Str("BM").U32(54 + 8 + 2).U32(0).U32(54 + 8);
    bmp.U32(40).I32(width).I32(height).I16(1).I16(8).U32(1).U32(2).I32(2835).I32(2835).U32(2).U32(0);
    bmp.U32(0x00000000).U32(0x00FFFFFF).U8(0).U8(1);
    return bmp.Data();
}

// A small JPEG written by Qt whose frame header declares width x height.
std::vector<uint8_t> DeclaredJpeg(const std::string& scratch, int width, int height)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    EXPECT_TRUE(picture.save(QString::fromStdString(scratch), "JPEG"));
    std::vector<uint8_t> jpeg = kbtest::ReadFileBytes(scratch);
    // The baseline frame: marker, length, precision, height, width.
    const uint8_t frame[] = {0xFF, 0xC0};
    const auto at = std::search(jpeg.begin(), jpeg.end(), frame, frame + 2);
    EXPECT_NE(at, jpeg.end());
    const size_t i = size_t(at - jpeg.begin()) + 5;
    jpeg[i] = uint8_t(height >> 8);
    jpeg[i + 1] = uint8_t(height & 0xFF);
    jpeg[i + 2] = uint8_t(width >> 8);
    jpeg[i + 3] = uint8_t(width & 0xFF);
    return jpeg;
}

TEST_F(FileCommands, APictureOverTheLimitIsRefusedFromItsHeaderWithItsSize)
{
    // 2^28 + 1 = 17 x 15,790,321: one pixel more than 256 megapixels. A
    // JPEG's sides stop at 65,535: 6,452 x 41,605 is the least product over
    // the limit (4 pixels more).
    ASSERT_EQ(MaxPicturePixels, 268435456);
    ASSERT_EQ(int64_t{17} * 15790321, MaxPicturePixels + 1);
    ASSERT_EQ(int64_t{6452} * 41605, MaxPicturePixels + 4);
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int64_t Width, Height;
    } cases[] = {
        {"tall.bmp", DeclaredBmp(17, 15790321), 17, 15790321},
        {"wide.bmp", DeclaredBmp(15790321, 17), 15790321, 17},
        {"topdown.bmp", DeclaredBmp(17, -15790321), 17, 15790321},
        {"big.jpg", DeclaredJpeg(Dir.File("scratch.jpg"), 6452, 41605), 6452, 41605},
        {"square.jpg", DeclaredJpeg(Dir.File("scratch.jpg"), 65535, 65535), 65535, 65535},
    };
    AddLine();
    const std::vector<uint8_t> before = DrawingBytes(Doc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = Dir.File(c.Name);
        kbtest::WriteFileBytes(file, c.Bytes);
        Notifier.Clear();
        Notifier.QueueAnswer(EUserAnswer::Yes);
        Commands.OpenGeo(file, false);
        EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
        EXPECT_EQ(DrawingBytes(Doc), before);
        ASSERT_FALSE(Notifier.Messages().empty());
        const std::string& text = Notifier.Messages().back().Text;
        EXPECT_EQ(Notifier.Messages().back().Kind, EMessageKind::Error);
        EXPECT_NE(text, LangText(LangKeys::String::FileNotOpened));
        EXPECT_NE(text.find(std::to_string(c.Width) + " x " + std::to_string(c.Height) + " pixels"), std::string::npos)
            << text;
        EXPECT_NE(text.find("too large"), std::string::npos) << text;
        EXPECT_NE(text.find("256 megapixels"), std::string::npos) << text;
    }
}

TEST_F(FileCommands, APictureWithinTheLimitThatFindsNoMemoryIsRefusedWithItsSize)
{
    // The reader's memory made scarce: 1 MiB holds 262,144 pixels of 32
    // bits. Pictures at the pixel limit itself, and just above the memory,
    // are refused for memory, never with the generic text.
    const int previous = PictureAllocationLimitMiB;
    PictureAllocationLimitMiB = 1;
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int64_t Width, Height;
    } cases[] = {
        {"limit.bmp", EmptyRunLengthBmp(16384, 16384), 16384, 16384},
        {"limit.jpg", DeclaredJpeg(Dir.File("scratch.jpg"), 16384, 16384), 16384, 16384},
        {"over.bmp", RowsBmp(513, 512, 24, std::vector<uint8_t>(512, 0x80)), 513, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = Dir.File(c.Name);
        kbtest::WriteFileBytes(file, c.Bytes);
        Notifier.Clear();
        Commands.OpenGeo(file, false);
        EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages()[0].Text,
                  LangFormat(LangText(LangKeys::String::PictureNoMemory),
                             {std::to_string(c.Width), std::to_string(c.Height),
                              c.Width == 16384 ? "268.4" : "0.3"}));
    }
    // What fits the memory still opens.
    kbtest::WriteFileBytes(Dir.File("fits.bmp"), GreyBmp());
    Notifier.Clear();
    Commands.OpenGeo(Dir.File("fits.bmp"), false);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::BMP);
    EXPECT_TRUE(Notifier.Messages().empty());
    PictureAllocationLimitMiB = previous;
}

// An uncompressed BMP whose file ends before the rows its header declares
// opens with the whole rows it holds, whatever the header promises: only
// those are decoded (the reader's memory here takes 1 MiB, a sixty-fourth
// of the 4096 x 4096 case's full picture). One that holds no whole row is
// refused with its sizes; one that holds its rows, with bytes to spare or
// not, opens whole and silent. Each row of a file is a grey of its own, so
// which rows the picture shows, and in which order, is seen.
TEST_F(FileCommands, AnUncompressedBmpShorterThanItsHeaderOpensWithTheRowsItHolds)
{
    const int previous = PictureAllocationLimitMiB;
    PictureAllocationLimitMiB = 1;
    const std::vector<uint8_t> greys = {10, 40, 70, 100, 130, 160, 190, 220};
    const auto first = [&greys](size_t n) { return std::vector<uint8_t>(greys.begin(), greys.begin() + n); };
    std::vector<uint8_t> insideARow = RowsBmp(5, 8, 24, first(4));
    insideARow.resize(insideARow.size() - 9);
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int32_t Width, Height; // declared, without the sign
        int Rows;              // the whole rows in the file: 0 refused, Height whole
        bool TopDown;
        bool BlackAndWhite;
    } cases[] = {
        {"one row short", RowsBmp(5, 8, 24, first(7)), 5, 8, 7, false, false},
        {"many rows short", RowsBmp(4096, 4096, 24, first(2)), 4096, 4096, 2, false, false},
        {"top-down, many rows short", RowsBmp(5, -30000, 24, first(3)), 5, 30000, 3, true, false},
        {"cut inside its fourth row", insideARow, 5, 8, 3, false, false},
        {"8 bits, one row short", RowsBmp(5, 8, 8, first(7)), 5, 8, 7, false, false},
        {"bit fields, one row short", RowsBmp(5, 8, 32, first(7)), 5, 8, 7, false, false},
        {"1 bit, many rows short", RowsBmp(70, 9000, 1, {255, 0, 255}), 70, 9000, 3, false, true},
        {"OS/2 header, one row short", RowsBmp(5, 8, 24, first(7), 0, true), 5, 8, 7, false, false},
        // The picture of the report: 16384 x 16384 pixels of 32 bits, whose
        // rows take 1 GiB, in a file of 9,270 bytes.
        {"no whole row", RowsBmp(16384, 16384, 32, {}, 9270 - 66), 16384, 16384, 0, false, false},
        {"exact size", RowsBmp(5, 8, 24, first(8)), 5, 8, 8, false, false},
        {"bytes to spare", RowsBmp(5, -8, 24, first(8), 100), 5, 8, 8, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = Dir.File("rows.bmp");
        kbtest::WriteFileBytes(file, c.Bytes);
        Doc.DeleteAllObjects();
        Notifier.Clear();
        Commands.OpenGeo(file, false);
        if (c.Rows == 0) {
            EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
            EXPECT_EQ(Doc.ObjectsCount(), 0);
            ASSERT_EQ(Notifier.Messages().size(), 1u);
            EXPECT_EQ(Notifier.Messages()[0].Kind, EMessageKind::Error);
            const std::string rowBytes = std::to_string(int64_t{c.Width} * 4);
            EXPECT_EQ(Notifier.Messages()[0].Text,
                      LangFormat(LangText(LangKeys::String::BmpNoWholeRow),
                                 {std::to_string(c.Width), std::to_string(c.Height), rowBytes,
                                  std::to_string(c.Bytes.size() - 66)}));
            continue;
        }
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::BMP);
        EXPECT_EQ(Doc.ObjectsCount(), 1);
        const bool whole = c.Rows == c.Height;
        EXPECT_EQ(Commands.OpenedFile().FileName.empty(), !whole);
        if (whole) {
            EXPECT_TRUE(Notifier.Messages().empty());
        } else {
            ASSERT_EQ(Warnings(), 1u);
            EXPECT_EQ(Notifier.Messages().back().Text,
                      LangFormat(LangText(LangKeys::String::BmpRowsCut),
                                 {std::to_string(c.Width), std::to_string(c.Height), std::to_string(c.Rows)}));
        }
        const QImage& image = Commands.ImportedImage();
        ASSERT_EQ(image.size(), QSize(c.Width, c.Rows));
        for (int y = 0; y < c.Rows; ++y) {
            // The file's rows run from the picture's bottom up, unless it
            // says top-down.
            const int row = c.TopDown ? y : c.Rows - 1 - y;
            const int grey = c.BlackAndWhite ? (row % 2 == 0 ? 255 : 0) : greys[size_t(row)];
            EXPECT_EQ(image.pixel(0, y), qRgb(grey, grey, grey)) << y;
            EXPECT_EQ(image.pixel(c.Width - 1, y), qRgb(grey, grey, grey)) << y;
        }
    }
    PictureAllocationLimitMiB = previous;
}

TEST_F(FileCommands, AnA4PageScannedAt600DpiOpens)
{
    // 4,961 x 7,016 pixels of one bit (34.8 megapixels, over what the image
    // reader takes by default): a black frame one pixel wide on white.
    constexpr int32_t width = 4961, height = 7016;
    constexpr uint32_t rowBytes = (width + 31) / 32 * 4;
    TBytes bmp;
    bmp.Str("BM").U32(62 + rowBytes * height).U32(0).U32(62);
    bmp.U32(40).I32(width).I32(height).U8(1).U8(0).U8(1).U8(0).U32(0).U32(rowBytes * height);
    bmp.I32(23622).I32(23622).U32(2).U32(0);
    bmp.U32(0x00000000).U32(0x00FFFFFF); // palette: 0 black, 1 white
    std::vector<uint8_t> bytes = bmp.Data();
    for (int32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(rowBytes, 0xFF);
        if (y == 0 || y == height - 1) {
            std::fill(row.begin(), row.end(), 0x00);
        } else {
            row[0] &= 0x7F;                                      // the left pixel
            row[(width - 1) / 8] &= uint8_t(~(0x80 >> ((width - 1) % 8))); // the right one
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    const std::string file = Dir.File("a4.bmp");
    kbtest::WriteFileBytes(file, bytes);
    Commands.OpenGeo(file, false);
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::BMP);
    EXPECT_TRUE(Notifier.Messages().empty());
    const QImage& image = Commands.ImportedImage();
    ASSERT_EQ(image.size(), QSize(width, height));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(width - 1, height / 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(width - 2, height / 2), qRgb(255, 255, 255));
    // 600 dpi: 210.0 x 297.0 mm, within the rounding of the header.
    const TRect2D bounds = *Doc.GetDrawingBounds();
    EXPECT_NEAR(bounds.SecondEdge.X - bounds.FirstEdge.X, width * 25.4 / 600, 1e-9);
}

TEST_F(FileCommands, AFileReadInPartIsShownButItsNameIsNotTaken)
{
    // The three-line document cut inside its last line (the operations
    // section after it is 5 bytes); a DXF cut inside its second line; a BMP
    // cut inside its fourth row of pixels; a JPEG cut in its coded data.
    std::vector<uint8_t> bytes = kbtest::ReadFileBytes(DocumentFile);
    bytes.resize(bytes.size() - 10);
    const std::string cutKvx = Dir.File("cut.kvx");
    kbtest::WriteFileBytes(cutKvx, bytes);
    const std::string cutDxf = Dir.File("cut.dxf");
    kbtest::WriteFileText(cutDxf, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                                  "0\nLINE\n8\n0\n10\n5\n");
    std::vector<uint8_t> bmp = GreyBmp();
    bmp.resize(54 + 3 * 60 + 20);
    const std::string cutBmp = Dir.File("cut.bmp");
    kbtest::WriteFileBytes(cutBmp, bmp);
    const std::string wholeJpeg = Dir.File("whole.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 90));
    ASSERT_TRUE(picture.save(QString::fromStdString(wholeJpeg), "JPEG"));
    std::vector<uint8_t> jpeg = kbtest::ReadFileBytes(wholeJpeg);
    // Halfway through the coded data after the start of the scan.
    const uint8_t scan[] = {0xFF, 0xDA};
    const size_t start = std::search(jpeg.begin(), jpeg.end(), scan, scan + 2) - jpeg.begin();
    ASSERT_LT(start + 40, jpeg.size());
    // Whole, but with stray bytes after its first segment: the reader's
    // own complaint.
    std::vector<uint8_t> stray = jpeg;
    ASSERT_EQ(stray[2], 0xFF);
    stray.insert(stray.begin() + 4 + (stray[4] << 8 | stray[5]), {0x12, 0x34});
    const std::string strayJpeg = Dir.File("stray.jpg");
    kbtest::WriteFileBytes(strayJpeg, stray);
    jpeg.resize((start + jpeg.size()) / 2);
    const std::string cutJpeg = Dir.File("cut.jpg");
    kbtest::WriteFileBytes(cutJpeg, jpeg);
    // The three-line document with the flags byte of its first line (after
    // the signature, the empty layer and block sections, the object count,
    // the class id, the ID and the layer) saying "not saved".
    bytes = kbtest::ReadFileBytes(DocumentFile);
    ASSERT_EQ(bytes.at(27), 0x03);
    bytes[27] = 0x07;
    const std::string flaggedKvx = Dir.File("flagged.kvx");
    kbtest::WriteFileBytes(flaggedKvx, bytes);
    // The document of a block and its insert: the block's record ends with
    // its saved and library bytes and its name; the insert's with the name.
    // The block marked not to be saved, and the insert naming another block.
    bytes = BlockDocument();
    const size_t blockName = HoleNameAt(bytes, 0);
    ASSERT_LT(blockName, bytes.size());
    ASSERT_EQ(bytes.at(blockName - 2), 1);
    ASSERT_EQ(bytes.at(blockName - 1), 0);
    const size_t insertName = HoleNameAt(bytes, blockName + 13);
    ASSERT_LT(insertName, bytes.size());
    bytes[blockName - 2] = 0;
    const std::string unsavedBlockKvx = Dir.File("unsavedblock.kvx");
    kbtest::WriteFileBytes(unsavedBlockKvx, bytes);
    bytes[blockName - 2] = 1;
    bytes[insertName + 3] = 'F';
    const std::string renamedKvx = Dir.File("renamed.kvx");
    kbtest::WriteFileBytes(renamedKvx, bytes);
    // A binary STL whose count says 5 of its 12 facets.
    const std::string shortCountStl = Dir.File("count.stl");
    kbtest::WriteFileBytes(shortCountStl, BinaryStl(5, 12));
    const struct {
        std::string File;
        int32_t AtLeast; // objects read (a document: exactly)
        bool Document;
        std::string Says; // the start of the warning
        std::string Ends = "";
    } cases[] = {{cutKvx, 2, true, "", std::string(PartlyReadMessage)},
                 {flaggedKvx, 3, true, "Object 1 of the file (TLine2D) is marked not to be saved.",
                  std::string(LeftOutBySaveMessage)},
                 {unsavedBlockKvx, 2, true, "Source block 1 of the file (HOLE) is marked not to be saved.",
                  std::string(LeftOutBySaveMessage)},
                 {renamedKvx, 1, true,
                  "Object 1 of the file (TBlock2D) was not loaded: the source block \"HOLF\" it names is missing.",
                  std::string(DroppedEntriesMessage)},
                 {shortCountStl, 1, false, LangFormat(LangText(LangKeys::String::StlFacetsUncounted), {"5", "12"})},
                 {cutDxf, 1, false, LangText(LangKeys::String::DxfDamaged).substr(0, 20)},
                 {cutBmp, 1, false, LangFormat(LangText(LangKeys::String::BmpRowsCut), {"20", "10", "3"})},
                 {cutJpeg, 1, false,
                  LangFormat(LangText(LangKeys::String::JpegPartlyRead), {LangText(LangKeys::String::JpegCutShort)})},
                 {strayJpeg, 1, false, LangFormat(LangText(LangKeys::String::JpegPartlyRead), {""})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const std::vector<uint8_t> onDisk = kbtest::ReadFileBytes(c.File);
        AddLine();
        Notifier.Clear();
        Notifier.QueueAnswer(EUserAnswer::Yes);
        std::string partly;
        std::string opened;
        Commands.OnFilePartlyRead = [&](const std::string& name) { partly = name; };
        Commands.OnFileOpened = [&](const std::string& name) { opened = name; };
        Commands.OpenGeo(c.File, false);
        EXPECT_GE(Doc.ObjectsCount(), c.AtLeast);
        if (c.Document) {
            EXPECT_EQ(Doc.ObjectsCount(), c.AtLeast);
        }
        EXPECT_EQ(partly, c.File);
        EXPECT_TRUE(opened.empty()); // neither the recent files nor the plain title
        EXPECT_TRUE(Commands.OpenedFile().FileName.empty());
        ASSERT_EQ(Warnings(), 1u);
        const std::string& text = Notifier.Messages().back().Text;
        if (c.Document) {
            EXPECT_EQ(text.find("TQVCmp."), std::string::npos);
        }
        EXPECT_TRUE(text.starts_with(c.Says)) << text;
        EXPECT_TRUE(text.ends_with(c.Ends)) << text;
        if (c.File == strayJpeg) {
            // The reader's complaint, whatever it says.
            EXPECT_GT(text.size(), c.Says.size()) << text;
            EXPECT_EQ(text.find(LangText(LangKeys::String::JpegCutShort)), std::string::npos) << text;
        }
        if (c.File == cutBmp) {
            // The picture is the three whole rows the file holds.
            const QImage& image = Commands.ImportedImage();
            ASSERT_EQ(image.size(), QSize(20, 3));
            for (int y = 0; y < 3; ++y)
                EXPECT_EQ(image.pixel(7, y), qRgb(0x80, 0x80, 0x80)) << y;
        }
        // Save asks for a name and suggests none: the damaged file stays.
        Notifier.QueueFileName("");
        EXPECT_FALSE(Commands.MySaveClick());
        EXPECT_EQ(Notifier.LastFileRequest().FileName, "*");
        EXPECT_EQ(kbtest::ReadFileBytes(c.File), onDisk);
    }
}

// An ordinary document with a block and its insert opens whole, and what
// Save writes opens whole with both again.
TEST_F(FileCommands, ABlockAndItsInsertComeBackFromASave)
{
    const std::string file = Dir.File("block.kvx");
    kbtest::WriteFileBytes(file, BlockDocument());
    std::string opened;
    Commands.OnFileOpened = [&](const std::string& name) { opened = name; };
    Commands.OpenGeo(file, false);
    EXPECT_EQ(opened, file);
    EXPECT_EQ(Warnings(), 0u);
    ASSERT_EQ(Doc.ObjectsCount(), 2);
    ASSERT_TRUE(Commands.MySaveClick());
    TQV_01Cmp2D reread;
    EXPECT_FALSE(reread.LoadFromFile(file, false).Partial);
    EXPECT_EQ(reread.ObjectsCount(), 2);
    EXPECT_EQ(reread.SourceBlocksCount(), 1);
    EXPECT_EQ(reread.FindSourceBlock("HOLE").ReferenceCount(), 1);
}

// Run-length coded pictures cut at several points, with and without the
// size of their pixels stated: read in part, the pixels read in their
// colours and every pixel not read white, as the warning says. Which pixels
// a cut leaves is counted from the records the picture was made of (8 bits:
// 10 bytes a row, 4 bits: 8; each an encoded run of 3, a run of 3 as they
// are, an end of line), the bottom row first.
TEST_F(FileCommands, ACutRunLengthPictureShowsWhatWasReadAndWhiteForTheRest)
{
    const struct {
        bool FourBits;
        bool Stated;
        size_t Coded; // bytes of coded pixels left
        int Rows, Pixels; // read: whole rows, then pixels of the next
    } cases[] = {
        {false, false, 42, 4, 0}, {false, false, 20, 2, 0}, {false, true, 22, 2, 3}, {false, false, 25, 2, 4},
        {false, true, 25, 2, 4},  {false, false, 27, 3, 0}, {true, false, 34, 4, 0}, {true, true, 18, 2, 3},
        {true, false, 21, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.FourBits ? "4" : "8") + " bits, cut at " + std::to_string(c.Coded) +
                     (c.Stated ? ", size stated" : ""));
        const kbtest::TRleBmp bmp = kbtest::MakeRleBmp(c.FourBits, c.Stated ? (c.FourBits ? 34 : 42) : 0);
        const std::string file = Dir.File("run.bmp");
        kbtest::WriteFileBytes(file, bmp.Cut(c.Coded));
        Notifier.Clear();
        Commands.OpenGeo(file, false);
        const bool whole = c.Rows == kbtest::TRleBmp::Height;
        EXPECT_EQ(Commands.OpenedFile().FileName.empty(), !whole);
        if (whole) {
            EXPECT_EQ(Warnings(), 0u);
        } else {
            ASSERT_EQ(Warnings(), 1u);
            EXPECT_EQ(Notifier.Messages().back().Text, LangText(LangKeys::String::BmpPartlyRead));
        }
        const QImage& image = Commands.ImportedImage();
        ASSERT_EQ(image.size(), QSize(kbtest::TRleBmp::Width, kbtest::TRleBmp::Height));
        for (int y = 0; y < image.height(); ++y) {
            const int row = image.height() - 1 - y;
            for (int x = 0; x < image.width(); ++x) {
                const bool read = row < c.Rows || (row == c.Rows && x < c.Pixels);
                EXPECT_EQ(image.pixel(x, y), read ? kbtest::TRleBmp::RleColour(kbtest::TRleBmp::Index(x, row))
                                                  : qRgb(255, 255, 255))
                    << x << ", " << y;
            }
        }
        // The next open replaces the picture without a question.
        Doc.DeleteAllObjects();
    }
}

TEST_F(FileCommands, AnOpenShowsItsProgressAndTakesItAwayAtTheEnd)
{
    // A document of 600 lines moves the bar; an SVG of four shapes (whose
    // import shows 25 % after its first shape) ends without a bar too.
    // A second passes between two looks at the clock.
    Commands.ProgressClock = [now = int64_t{0}]() mutable { return now += 1000; };
    TQV_01Cmp2D big;
    for (int i = 0; i < 600; ++i)
        big.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, i), Point2D(10, i)));
    const std::string bigFile = Dir.File("big.kvx");
    big.SaveToFile(bigFile);
    const std::string svg = Dir.File("four.svg");
    kbtest::WriteFileText(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                               "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"black\"/>"
                               "<line x1=\"0\" y1=\"5\" x2=\"10\" y2=\"5\" stroke=\"black\"/>"
                               "<line x1=\"0\" y1=\"9\" x2=\"10\" y2=\"9\" stroke=\"black\"/>"
                               "<line x1=\"0\" y1=\"12\" x2=\"10\" y2=\"12\" stroke=\"black\"/></svg>");
    for (const std::string& file : {bigFile, svg}) {
        SCOPED_TRACE(file);
        Monitor.Progress.clear();
        Monitor.ProgressHidden = 0;
        Notifier.QueueAnswer(EUserAnswer::Yes);
        Commands.OpenGeo(file, false);
        ASSERT_FALSE(Monitor.Progress.empty());
        EXPECT_EQ(Monitor.ProgressHidden, 1);
        for (const int position : Monitor.Progress) {
            EXPECT_GE(position, 0);
            EXPECT_LE(position, 100);
        }
    }
    // The document's bar moved on while it was read (600 lines, repainted
    // every 256 steps).
    Monitor.Progress.clear();
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(bigFile, false);
    EXPECT_EQ(Doc.ObjectsCount(), 600);
    EXPECT_GT(*std::max_element(Monitor.Progress.begin(), Monitor.Progress.end()), 0);

    // So does a DXF's, by the share of the file read.
    std::string dxfText = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 600; ++i)
        dxfText += "0\nLINE\n8\n0\n10\n0\n20\n" + std::to_string(i) + "\n11\n10\n21\n" + std::to_string(i) + "\n";
    dxfText += "0\nENDSEC\n0\nEOF\n";
    const std::string bigDxf = Dir.File("big.dxf");
    kbtest::WriteFileText(bigDxf, dxfText);
    Monitor.Progress.clear();
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(bigDxf, false);
    EXPECT_EQ(Doc.ObjectsCount(), 600);
    const int dxfMost = *std::max_element(Monitor.Progress.begin(), Monitor.Progress.end());
    EXPECT_GT(dxfMost, 0);
    EXPECT_LE(dxfMost, 100);
}

TEST_F(FileCommands, AnOpensBarMovesNoSoonerThanItsRepaintTimeAfterItsLastMove)
{
    std::string dxfText = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 6000; ++i)
        dxfText += "0\nLINE\n8\n0\n10\n0\n20\n" + std::to_string(i) + "\n11\n10\n21\n" + std::to_string(i) + "\n";
    dxfText += "0\nENDSEC\n0\nEOF\n";
    const std::string file = Dir.File("lines.dxf");
    kbtest::WriteFileText(file, dxfText);

    // Each look at the clock moves it on by Step ms.
    struct TCase {
        int64_t Step;
        bool Moves;
    };
    for (const TCase& c : {TCase{0, false}, TCase{30, true}, TCase{1000, true}}) {
        SCOPED_TRACE(c.Step);
        struct TReading {
            int64_t Time;
            size_t Shown; // the bar's moves recorded before this look
        };
        std::vector<TReading> readings;
        int64_t now = 0;
        Commands.ProgressClock = [&] {
            now += c.Step;
            readings.push_back({now, Monitor.Progress.size()});
            return now;
        };
        Monitor.Progress.clear();
        Notifier.QueueAnswer(EUserAnswer::Yes);
        Commands.OpenGeo(file, false);
        ASSERT_EQ(Doc.ObjectsCount(), 6000);
        ASSERT_FALSE(readings.empty());
        ASSERT_FALSE(Monitor.Progress.empty());
        EXPECT_EQ(Monitor.Progress.front(), 0);
        // The looks after which the bar moved, and when.
        std::vector<int64_t> moves;
        for (size_t i = 0; i < readings.size(); ++i) {
            const size_t shownAfter = i + 1 < readings.size() ? readings[i + 1].Shown : Monitor.Progress.size();
            if (shownAfter > readings[i].Shown)
                moves.push_back(readings[i].Time);
        }
        EXPECT_EQ(moves.size() + 1, Monitor.Progress.size());
        EXPECT_EQ(!moves.empty(), c.Moves);
        int64_t last = readings.front().Time; // the bar shown at 0 as the read starts
        for (const int64_t move : moves) {
            EXPECT_GE(move - last, TFileCommands::ProgressRepaintMs);
            last = move;
        }
        for (size_t i = 1; i < Monitor.Progress.size(); ++i)
            EXPECT_GE(Monitor.Progress[i] - Monitor.Progress[i - 1], 5) << i;
    }
    // Without a clock the bar moves by its percent steps alone.
    Commands.ProgressClock = nullptr;
    Monitor.Progress.clear();
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(file, false);
    EXPECT_GT(Monitor.Progress.size(), 1u);
}

TEST_F(FileCommands, AReplacingOpenLeavesTheViewAndTheTreeToOneRebuild)
{
    // The objects read make no tree node of their own: the view and the
    // tree are rebuilt once, whether the drawing is committed or put back.
    kbtest::TRecordingGeoTree tree;
    Doc.SetTreeGeo(&tree);
    int replaced = 0;
    Commands.OnDrawingReplaced = [&] { ++replaced; };
    const std::string empty = Dir.File("empty.dxf");
    kbtest::WriteFileText(empty, "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    struct TCase {
        std::string File;
        int32_t Objects;
    };
    for (const TCase& c : {TCase{DocumentFile, 3}, TCase{empty, 3}}) {
        SCOPED_TRACE(c.File);
        View.Rebuilds.clear();
        replaced = 0;
        if (Doc.ObjectsCount() > 0)
            Notifier.QueueAnswer(EUserAnswer::Yes);
        Commands.OpenGeo(c.File, false);
        EXPECT_EQ(Doc.ObjectsCount(), c.Objects);
        EXPECT_TRUE(tree.Events.empty());
        EXPECT_EQ(View.Rebuilds.size(), 1u);
        EXPECT_EQ(replaced, 1);
        EXPECT_TRUE(Doc.PresentAdds());
    }
    // A rebuild of the view that runs out of memory goes on to the guard
    // of the command that opened, which shows it. The drawing before was
    // freed by then: none stays, and the tree says so even though the view
    // fails again.
    View.FailRebuilds = true;
    replaced = 0;
    Notifier.QueueAnswer(EUserAnswer::Yes);
    EXPECT_THROW(Commands.OpenGeo(DocumentFile, false), std::bad_alloc);
    View.FailRebuilds = false;
    EXPECT_EQ(Doc.ObjectsCount(), 0);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
    EXPECT_EQ(Commands.OpenedFile().FileName, "");
    // A merge adds to the drawing as any add does.
    Commands.OpenGeo(DocumentFile, true);
    EXPECT_EQ(Doc.ObjectsCount(), 3);
    EXPECT_EQ(tree.Events.size(), 3u);
    Doc.SetTreeGeo(nullptr);
}

TEST_F(FileCommands, AReplacingOpenStartsOnTheFirstLayer)
{
    // An SVG's red shape goes to a layer of its colour and makes it the
    // current one; the image opened next still lands on layer 0.
    const std::string svg = Dir.File("red.svg");
    kbtest::WriteFileText(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                               "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"#ff0000\"/></svg>");
    Commands.OpenGeo(svg, false);
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::SVG);
    ASSERT_NE(Doc.CurrentLayer(), 0);
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::string bmp = Dir.File("plain.bmp");
    ASSERT_TRUE(image.save(QString::fromStdString(bmp), "BMP"));
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(bmp, false);
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::BMP);
    EXPECT_EQ(Doc.CurrentLayer(), 0);
    ASSERT_EQ(Doc.ObjectsCount(), 1);
    {
        TGraphicObjIterator it = Doc.ObjectsIterator();
        EXPECT_EQ(it.First()->Layer(), 0);
    }

    // New starts there too.
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.OpenGeo(svg, false);
    ASSERT_NE(Doc.CurrentLayer(), 0);
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Commands.sbtNewClick();
    EXPECT_EQ(Doc.CurrentLayer(), 0);
}

namespace {

// Every open of a file the user names, through the program's own paths: a
// named pipe, a folder and a device (a link to /dev/null) are each refused
// with the one message that says what they are, before anything opens them.
TEST_F(FileCommands, EveryOpenRefusesWhatIsNotARegularFile)
{
    const std::filesystem::path posts = Dir.Path() / "pst";
    std::filesystem::create_directory(posts);
    // Each open in turn; what it said, in a box or as its answer.
    const struct {
        const char* Name;
        std::string Extension;
        std::function<std::string(const std::string& file)> Open;
    } opens[] = {
        {"document", ".kvx", [&](const std::string& file) { Commands.OpenGeo(file, false); return Shown(); }},
        {"document merged", ".kvx", [&](const std::string& file) { Commands.OpenGeo(file, true); return Shown(); }},
        {"DXF", ".dxf", [&](const std::string& file) { Commands.OpenGeo(file, false); return Shown(); }},
        {"SVG", ".svg", [&](const std::string& file) { Commands.OpenGeo(file, false); return Shown(); }},
        {"STL", ".stl", [&](const std::string& file) { Commands.OpenGeo(file, false); return Shown(); }},
        {"BMP", ".bmp", [&](const std::string& file) { Commands.OpenGeo(file, false); return Shown(); }},
        {"JPEG", ".jpg", [&](const std::string& file) { Commands.OpenGeo(file, false); return Shown(); }},
        {"tool library", ".tlb",
         [&](const std::string& file) {
             TFresaLib library;
             EXPECT_FALSE(library.LoadFromFile(file));
             return Shown();
         }},
        {"post-processor", ".pst",
         [&](const std::string& file) {
             Config.SetPst(std::filesystem::path(file).stem().string());
             const std::string warning = GCodeWriter().LoadPst(Dir.Path().string());
             Config.SetPst("");
             return warning;
         }},
        {"G-code in the editor", ".nc",
         [&](const std::string& file) {
             CurrentNcFile() = file;
             ShowNodraEditor();
             CurrentNcFile().clear();
             EXPECT_TRUE(CloseNodraEditor());
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             return Shown();
         }},
        {"G-code for the machine", ".nc",
         [&](const std::string& file) {
             kbtest::TRecordingTransport port;
             kbtest::TMemoryConsole console;
             kbtest::TManualClock clock;
             TGRBLCnc link(port, console, clock);
             link.FileName = file;
             try {
                 link.CountFileLines();
             } catch (const std::exception& e) {
                 return std::string(e.what());
             }
             return std::string("counted");
         }},
    };
    std::vector<std::string> pipes;
    for (const auto& open : opens) {
        const std::filesystem::path folder = open.Extension == ".pst" ? posts : Dir.Path();
        const std::string pipe = (folder / ("pipe" + open.Extension)).string();
        if (!std::filesystem::exists(pipe)) {
            ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
            std::filesystem::create_directory(folder / ("folder" + open.Extension));
            std::filesystem::create_symlink("/dev/null", folder / ("device" + open.Extension));
        }
        pipes.push_back(pipe);
    }
    const kbtest::TPipeRelease release(pipes);
    for (const auto& open : opens) {
        for (const char* kind : {"pipe", "folder", "device"}) {
            const std::filesystem::path folder = open.Extension == ".pst" ? posts : Dir.Path();
            const std::string file = (folder / (kind + open.Extension)).string();
            SCOPED_TRACE(std::string(open.Name) + ": " + file);
            Notifier.Clear();
            EXPECT_EQ(open.Open(file), NotARegularFile(file));
            EXPECT_FALSE(NotARegularFile(file).empty());
            EXPECT_EQ(Doc.ObjectsCount(), 0);
        }
    }
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
    EXPECT_FALSE(release.Released());
}

} // namespace
