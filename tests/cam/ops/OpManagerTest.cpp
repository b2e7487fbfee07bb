// Operations and the operation manager: the operations section of every
// document version from hand-built bytes, read through the document; the
// section written from operations built in code; depth passes; the list;
// lathe defaults; captions and the operations tree.

#include "cam/ops/OpManager.h"

#include "cam/tools/CurrentToolLibrary.h"
#include "core/entities/EntityRegistration.h"
#include "core/entities/Line2D.h"
#include "core/file/DocumentFile.h"
#include "core/file/Stream.h"
#include "core/geometry/Tolerance.h"
#include "core/model/CADSysException.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"

#include "tests/cam/OpsTestSupport.h"
#include "tests/cam/ParamsFixture.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RecordingView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <tuple>

using namespace kbtest;

namespace {

// Fixture for the operation tests: it writes a mill, a lathe and a laser library into a temporary
// "tools" folder, builds the config on that folder, loads the English language file, and swaps in
// a fake post and a fake operations shell. TearDown puts the previous post and shell back and
// empties the global operation list, so each test starts from an empty list.
class Operations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before the library files are written into it.
        std::filesystem::create_directories(m_Dir.Path() / "tools");
        // The mill library holds tool 4, "Flat 3", of diameter 3. The captions test expects
        // exactly this name and size on a mill operation's page.
        WriteFileBytes(m_Dir.File("tools/Tools_mm.tlb"), Concat({MillLibraryBytes(4, "Flat 3", 3, 0)}));
        // The lathe library's first insert, "VNMG" with radius 0.4, is what a new lathe operation
        // picks up. It shows in the caption "Insert R0.4 (VNMG)".
        WriteFileBytes(m_Dir.File("tools/Lathe_mm.rlb"), Concat({LatheBytes(1, "VNMG", 0.4)}));
        WriteFileBytes(m_Dir.File("tools/Laser_mm.llb"), Concat({LaserBytes("Cut", 0.1)}));
        // The config is built only after the three library files are in place under the folder it
        // is given.
        m_Config = std::make_unique<TAppConfig>(m_Dir.Path().string());
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        SetCurrentToolLibrary(nullptr);
        // The returned pointers are kept so that TearDown can restore whatever post and shell were
        // installed before this test.
        m_PreviousPost = SetPostInfo(&Post);
        m_PreviousShell = SetOperationsShell(&Shell);
        // Operations loaded through a document get their tree nodes under this root. Without a
        // root, AddOperationNode adds nothing, as the captions test shows.
        Shell.Tree.AddRoot("root");
    }
    void TearDown() override
    {
        // LastIndex is reset by hand. The list test shows that deleting operations leaves it where
        // it was.
        OpManager().DeleteAll();
        OpManager().LastIndex = -1;
        SetCurrentOperation(nullptr);
        SetOperationsShell(m_PreviousShell);
        SetPostInfo(m_PreviousPost);
        SetCurrentToolLibrary(nullptr);
        SetLanguageIni(nullptr);
        m_Config.reset();
    }

    // Loads the document bytes with the operations hooks installed.
    TDocumentLoadResult LoadDocument(const TBytes& bytes)
    {
        // The document object is local, but the operations it reads land in the global OpManager.
        // That is where the tests look for them.
        TQV_01Cmp2D doc;
        TMemoryStream in(bytes.Data());
        return doc.LoadFromStream(in, false);
    }

    TFakePostInfo Post;
    TFakeOperationsShell Shell;
    TOperationsHooks Hooks;
    TRecordingNotifier Notifier;

private:
    TTempDir m_Dir;
    std::unique_ptr<TAppConfig> m_Config;
    TPostInfo* m_PreviousPost = nullptr;
    TOperationsShell* m_PreviousShell = nullptr;
};

// Picks a tool record for the operation kind's machine: a lathe insert, a laser beam, or else a
// mill tool named "T1".
TBytes ToolFor(int kind)
{
    if (IsLatheKind(kind))
        return LatheBytes(3, "R08", 0.8);
    if (IsLaserKind(kind))
        return LaserBytes("Beam", 0.2);
    return MillDocumentBytes("T1");
}

// The operations of a section of the version: a contour with tabs, three
// chains (the third empty, dropped) and a comment; a pocket; drilling; 3D;
// from "QV-004" letters with a label; laser and lathe operations, each with
// one stored toolpath. Documents up to "QV-003" store the lathe and laser
// kinds after a mill tool record (the kind is not known when it is read).
std::vector<TOpBytesSpec> Section(const std::string& version)
{
    // Versions are compared as strings. "CAD422" sorts before every "QV-" name, so it counts as
    // old, and "QV-3.2" sorts after "QV-004" because '3' > '0'.
    const bool oldToolpaths = version <= "QV-002";
    // Contour, pocket, drilling, 3D, laser and lathe, in the order of the comment above. The
    // letters kind 12 is added only for "QV-004" and later.
    std::vector<int> kinds{1, 2, 3, 5, 9, 7};
    if (version >= "QV-004")
        kinds.push_back(12);
    std::vector<TOpBytesSpec> ops;
    for (size_t i = 0; i < kinds.size(); ++i) {
        TOpBytesSpec s;
        s.Version = version;
        s.Kind = kinds[i];
        // Up to "QV-003" every kind stores a mill "T1" record. This is why the load test expects
        // the name "T1" and feed 800 even on lathe and laser operations.
        s.Tool = version > "QV-003" ? ToolFor(kinds[i]) : MillDocumentBytes("T1");
        // The two flag values differ only in bit 0x80. When operations are built in code, that bit
        // is what maps to SwitchedOff.
        s.Flags = i == 1 ? 0x0181 : 0x0101; // the pocket is switched off
        s.Tabs = i == 0 ? 2 : 0;
        s.Comment = "op " + std::to_string(i);
        // Ids run 10, 20, 30 and so on. The first operation's extra chains take id + 1 and id + 2,
        // and each toolpath reuses the operation's id.
        const auto id = static_cast<int32_t>(10 * (i + 1));
        s.Chains.push_back(ChainBytes(version, id, 0, {{0, 0}, {1, 0}}));
        if (i == 0) {
            // A closed four-vertex chain with 1 as the third argument. Because the empty chain
            // after it is dropped, it is the last chain kept, and the first operation reads
            // DirectionReversed as 1.
            s.Chains.push_back(ChainBytes(version, id + 1, 1, {{0, 0}, {0, 5}, {5, 5}, {0, 0}}, true));
            s.Chains.push_back(ChainBytes(version, id + 2, 0, {}));
        }
        // Only the drilling kind, 3, gets toolpath code 82. The load test checks that the code
        // comes back unchanged.
        const int32_t code = kinds[i] == 3 ? 82 : 0;
        // Up to "QV-002" the old toolpath form is written. The loader drops it and marks the
        // operation with ToolpathsDiscarded.
        s.Toolpaths.push_back(oldToolpaths ? OldToolpathBytes(version, id) : ToolpathBytes(version, double(i), id, code));
        ops.push_back(s);
    }
    return ops;
}

// Serialises each spec into one operation record, keeping the specs' order.
std::vector<TBytes> Records(const std::vector<TOpBytesSpec>& specs)
{
    std::vector<TBytes> records;
    for (const TOpBytesSpec& s : specs)
        records.push_back(OpBytes(s));
    return records;
}

// Every version's hand-built section, read through a whole document, gives the stored fields,
// chains, toolpaths and tree nodes. It must then save and reload as the current version without
// changing a byte.
TEST_F(Operations, SectionsOfEveryVersionLoadThroughTheDocument)
{
    for (const std::string version : {"CAD422", "QV-001", "QV-002", "QV-003", "QV-004", "QV-3.2", "QV-3.6"}) {
        SCOPED_TRACE(version);
        // The list, the tree and the page-switch count are reset for each version, so the counts
        // below belong to that version alone.
        OpManager().DeleteAll();
        Shell.Tree = TFakeOperationsTree();
        Shell.Tree.AddRoot("root");
        Shell.PageSwitches = 0;
        const std::vector<TOpBytesSpec> specs = Section(version);
        ASSERT_FALSE(LoadDocument(DocumentWithOperations(version, Records(specs))).Partial);
        ASSERT_EQ(OpManager().Count(), static_cast<int32_t>(specs.size()));
        // The shell's page is switched once for each operation loaded.
        EXPECT_EQ(Shell.PageSwitches, OpManager().Count());
        const bool fromQV001 = version >= "QV-001";
        const bool oldToolpaths = version <= "QV-002";
        for (int32_t i = 0; i < OpManager().Count(); ++i) {
            SCOPED_TRACE(i);
            const TOpManagerField& op = OpManager().Operation(i);
            const TOpBytesSpec& s = specs[static_cast<size_t>(i)];
            EXPECT_EQ(op.Kind, s.Kind);
            EXPECT_EQ(op.Parameters->OpKind, s.Kind);
            EXPECT_EQ(op.IsNew, 1);
            EXPECT_EQ(op.SwitchedOff, i == 1 ? 1 : 0);
            // Comments exist only from "QV-002" on; older operations read an empty comment.
            EXPECT_EQ(op.Comment, version >= "QV-002" ? s.Comment : "");
            EXPECT_EQ(op.Parameters->Tabs.Count(), fromQV001 && i == 0 ? 2 : 0);
            EXPECT_EQ(op.Parameters->ZDepth, -10.0);
            // The info label is kept for kinds 1 to 3 in every version, and for lathe (7) and
            // laser (9) only after "QV-003".
            EXPECT_EQ(op.Chains.HasInfoLabel,
                      s.Kind == 1 || s.Kind == 2 || s.Kind == 3 || (version > "QV-003" && (s.Kind == 7 || s.Kind == 9)));
            // The tool record is of the kind's machine; an old lathe or laser
            // operation keeps the stored mill tool's name and feed.
            const TDatiUtBase& tool = *op.Parameters->ToolData;
            EXPECT_EQ(tool.Kind(), IsLatheKind(s.Kind)   ? EToolKind::Lathe
                                   : IsLaserKind(s.Kind) ? EToolKind::Laser
                                                         : EToolKind::Mill);
            if (version <= "QV-003") {
                EXPECT_EQ(tool.ToolName, "T1");
                EXPECT_EQ(tool.Feed, 800.0);
            }
            // Chains: the empty one dropped; ids and vertices as stored.
            ASSERT_EQ(op.Chains.Count(), i == 0 ? 2 : 1);
            // Chain ids are stored from "QV-001" on. "CAD422" chains read id 0.
            EXPECT_EQ(op.Chains[0].ID, fromQV001 ? 10 * (i + 1) : 0);
            EXPECT_EQ(op.Chains[0].Count(), 2);
            if (i == 0) {
                EXPECT_EQ(op.Chains[1].Count(), 4);
                EXPECT_EQ(op.Chains[1].Closed, 1);
                EXPECT_DOUBLE_EQ(op.Chains[1].Vertices[2].EndPoint.X, 5);
            }
            // The last chain kept decides the direction.
            EXPECT_EQ(op.Chains.DirectionReversed, fromQV001 && i == 0 ? 1 : 0);
            EXPECT_EQ(op.ToolpathsDiscarded, oldToolpaths ? 1 : 0);
            if (oldToolpaths) {
                EXPECT_TRUE(op.Toolpaths.empty());
            } else {
                ASSERT_EQ(op.Toolpaths.size(), 1u);
                const TCurvaNci3d& t = *op.Toolpaths[0];
                EXPECT_EQ(t.Code, s.Kind == 3 ? 82 : 0);
                EXPECT_EQ(t.ID, 10 * (i + 1));
                ASSERT_EQ(t.VertexCount(), 3);
                EXPECT_EQ(t.Vertices[2].Kind, 1);
                // ToolpathBytes was given double(i), which moves the arc vertex's centre by i, so
                // operation 2 expects a centre X of 12.
                EXPECT_DOUBLE_EQ(t.Vertices[2].Centre.X, i + 10.0);
                EXPECT_DOUBLE_EQ(t.Vertices[2].EndPoint.Z, -1);
            }
            if (s.Kind == 12) {
                ASSERT_TRUE(op.Parameters->Labels);
                EXPECT_EQ(op.Parameters->Labels->Labels().size(), 2u);
            }
            // The tree: a node per operation, discarded toolpaths marked.
            ASSERT_NE(op.TreeNode, NoOpTreeNode);
            const auto& node = Shell.Tree.Nodes.at(op.TreeNode);
            EXPECT_EQ(node.Data, &op);
            EXPECT_EQ(node.Image, i == 1 ? 5 : 1);
            EXPECT_EQ(node.Expanded, i != 1);
            // The first child (Parameters) shows image 7 while the toolpaths are marked discarded.
            // The second child's caption counts the toolpath's vertices: 3 as stored, 0 when
            // discarded.
            EXPECT_EQ(Shell.Tree.Nodes.at(node.Children[0]).Image, oldToolpaths ? 7 : 3);
            EXPECT_EQ(Shell.Tree.Nodes.at(node.Children[1]).Text, oldToolpaths ? "Toolpath (0)" : "Toolpath (3)");
        }
        // The mark stays until the node is next updated.
        TOpManagerField& first = OpManager().Operation(0);
        // Updating the node clears the discard mark and sets the Parameters image back to 3.
        UpdateOperationNode(Shell.Tree, first);
        EXPECT_EQ(first.ToolpathsDiscarded, 0);
        EXPECT_EQ(Shell.Tree.Nodes.at(Shell.Tree.Child(first.TreeNode, 0)).Image, 3);

        // Saved as the current version, the section reads back to the same
        // bytes (old lathe and laser tools now in their own form).
        TMemoryStream saved;
        // Save, reload as "QV-3.6", then save again. The reload must read the stream to its end,
        // and both saves must match byte for byte.
        OpManager().SaveToStream(saved);
        OpManager().DeleteAll();
        saved.SetPosition(0);
        OpManager().LoadFromStream(saved, "QV-3.6");
        EXPECT_EQ(saved.Position(), saved.Size());
        TMemoryStream again;
        OpManager().SaveToStream(again);
        EXPECT_EQ(again.Data(), saved.Data());
    }
}

// Two operations filled in code must save the same bytes as the hand-built records of matching
// specs. An empty list must save just the count.
TEST_F(Operations, OperationsBuiltInCodeSaveTheCurrentBytes)
{
    TOpBytesSpec spec;
    spec.Comment = "outline";
    spec.Chains.push_back(ChainBytes("QV-3.6", 5, 1, {{0, 0}, {1, 0}}));
    spec.Chains.push_back(ChainBytes("QV-3.6", 6, 1, {{2, 0}, {3, 0}}));
    spec.Toolpaths.push_back(ToolpathBytes("QV-3.6", 0, 5, 0));
    TOpBytesSpec off;
    off.Kind = 3;
    off.Flags = 0x0181;
    off.Tabs = 2;
    off.Toolpaths.push_back(ToolpathBytes("QV-3.6", 4, 7, 81));

    for (const TOpBytesSpec* s : {&spec, &off}) {
        auto op = std::make_unique<TOpManagerField>(s->Kind);
        FillAsFixture(*op->Parameters, s->Kind);
        op->Comment = s->Comment;
        // Bit 0x80 of the spec's flags is what sets SwitchedOff: 0x0181 gives 1 and 0x0101 gives
        // 0.
        op->SwitchedOff = s->Flags & 0x80 ? 1 : 0;
        if (s == &spec) {
            // Chains 5 and 6 run from x = 0 and x = 2, one unit long each, to match the spec's two
            // ChainBytes.
            for (auto [id, x] : {std::pair{5, 0.0}, {6, 2.0}}) {
                auto chain = std::make_unique<TCatena>();
                chain->ID = id;
                chain->AddVertex(TAVertice::CreateAt({x, 0}, 0));
                chain->AddVertex(TAVertice::CreateAt({x + 1, 0}, 0));
                op->Chains.AddChain(std::move(chain));
            }
            op->Chains.DirectionReversed = 1;
        }
        auto curve = std::make_unique<TCurvaNci3d>();
        const double x = s == &spec ? 0 : 4;
        curve->ID = s == &spec ? 5 : 7;
        curve->Tag = 0x0101;
        curve->Code = s == &spec ? 0 : 81;
        curve->AddVertex(TAVertice3d::CreateAt({x, 0, -1}));
        curve->AddVertex(TAVertice3d::CreateAt({x + 10, 0, -1}));
        // The arc vertex ends at (x + 10, 10) about the centre (x + 10, 5). This is the same
        // vertex ToolpathBytes writes when given x as its offset.
        curve->AddVertex(TAVertice3d::CreateFull(1, {x + 10, 10, -1}, {x + 10, 5, -1}, 2));
        op->Toolpaths.push_back(std::move(curve));
        OpManager().AddOperation(std::move(op));
    }
    TMemoryStream out;
    OpManager().SaveToStream(out);
    TBytes expected;
    // The section count is the number of operations minus one: two operations write 1, and the
    // empty list below writes -1.
    expected.I32(1);
    Append(expected, OpBytes(spec));
    Append(expected, OpBytes(off));
    EXPECT_EQ(out.Data(), expected.Data());

    // An empty list is the count -1 alone.
    OpManager().DeleteAll();
    TMemoryStream empty;
    OpManager().SaveToStream(empty);
    EXPECT_EQ(empty.Data(), TBytes().I32(-1).Data());
}

// A damaged third record must raise ECADFilePartlyRead with the stream cause, and the two records
// read before it must stay in the list.
TEST_F(Operations, DamagedSectionsKeepTheOperationsReadBefore)
{
    const std::vector<TBytes> good = Records(Section("QV-3.6"));
    struct TCase {
        const char* Name;
        TBytes Third;
    };
    TBytes cut = good[2];
    // The first half of the third record, so the reader runs out of bytes partway through it.
    std::vector<uint8_t> half(cut.Data().begin(), cut.Data().begin() + static_cast<long>(cut.Size() / 2));
    TBytes placeholder = good[2];
    std::vector<uint8_t> kind10 = placeholder.Data();
    // The kind is the record's first byte. It is set to 10 and to 14 to reach the two kinds the
    // case names.
    kind10[0] = 10;
    std::vector<uint8_t> kind14 = placeholder.Data();
    kind14[0] = 14;
    TOpBytesSpec hugeChains;
    hugeChains.Chains.push_back(ChainBytes("QV-3.6", 1, 0, {{0, 0}, {1, 0}}));
    std::vector<uint8_t> huge = OpBytes(hugeChains).Data();
    TOpBytesSpec hugeCurves;
    std::vector<uint8_t> manyCurves = OpBytes(hugeCurves).Data();

    // Wraps a byte vector back into a TBytes record so it can be passed to DocumentWithOperations.
    auto raw = [](const std::vector<uint8_t>& bytes) {
        TBytes b;
        b.Str(std::string(bytes.begin(), bytes.end()));
        return b;
    };
    // A chain count of 1e9 where 1 chain is stored; a toolpath count of 1e9.
    const size_t chainCountAt = huge.size() - (4 + ChainBytes("QV-3.6", 1, 0, {{0, 0}, {1, 0}}).Size() + 4 + 4);
    huge[chainCountAt + 3] = 0x3B;
    // In a record with no toolpaths, the toolpath count is taken to start 8 bytes before the end.
    const size_t curveCountAt = manyCurves.size() - (4 + 4);
    manyCurves[curveCountAt] = 0x00;
    manyCurves[curveCountAt + 1] = 0xCA;
    manyCurves[curveCountAt + 2] = 0x9A;
    manyCurves[curveCountAt + 3] = 0x3B;
    const std::vector<TCase> cases{{"cut short", raw(half)},
                                   {"the placeholder kind", raw(kind10)},
                                   {"a kind without a row", raw(kind14)},
                                   {"chains beyond the stream", raw(huge)},
                                   {"toolpaths beyond the stream", raw(manyCurves)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        OpManager().DeleteAll();
        try {
            (void)LoadDocument(DocumentWithOperations("QV-3.6", {good[0], good[1], c.Third}));
            // Reached only if the load threw nothing, which fails the case.
            ADD_FAILURE() << "no error";
        } catch (const ECADFilePartlyRead& e) {
            EXPECT_EQ(e.Cause(), "LoadFromStream: Invalid stream.");
            EXPECT_NE(std::string(e.what()).find(PartlyReadMessage), std::string::npos);
        }
        // The error must not drop the two operations read before the damaged record.
        EXPECT_EQ(OpManager().Count(), 2);
    }
}

// What a load of document bytes gave: the cause of a partial read (empty
// for a complete one), what the document and the list hold, and how many
// bytes stayed unread.
struct TLoadOutcome {
    std::string Cause;
    int32_t Objects = 0;
    int32_t Operations = 0;
    int64_t Unread = 0;
    // Whether the notifier got any message. The mutation test counts a load that produced messages
    // as reported, even if it had no cause.
    bool Messages = false;
};

// Fixture for whole documents: it registers the entity classes so that line objects can be saved
// and read back.
class DamagedDocuments : public Operations {
protected:
    void SetUp() override
    {
        Operations::SetUp();
        RegisterEntityClasses();
    }

    // A document as the program writes it: two lines and the operations.
    std::vector<uint8_t> SavedDocument()
    {
        // The operations section is taken from the global OpManager, so the result depends on what
        // the list holds when this is called.
        TQV_01Cmp2D doc;
        doc.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, 0), Point2D(5, 0)));
        doc.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(5, 0), Point2D(5, 5)));
        TMemoryStream out;
        doc.SaveToStream(out);
        return out.Data();
    }

    // Clears the list and the notifier first, so that the outcome counts only this load. Objects,
    // operations and unread bytes are read after any error, which shows what was kept before it.
    TLoadOutcome LoadBytes(const std::vector<uint8_t>& bytes)
    {
        OpManager().DeleteAll();
        Notifier.Clear();
        TQV_01Cmp2D doc;
        TMemoryStream in(bytes);
        TLoadOutcome outcome;
        try {
            // Partial means reading stopped at a class it did not know. It gets its own cause text
            // so that it never looks like a complete load.
            if (doc.LoadFromStream(in, false).Partial)
                outcome.Cause = "stopped at an unknown class";
        } catch (const ECADFilePartlyRead& e) {
            outcome.Cause = e.Cause();
        } catch (const ECADFileNotValid& e) {
            outcome.Cause = std::string("refused: ") + e.what();
        }
        outcome.Objects = doc.ObjectsCount();
        outcome.Operations = OpManager().Count();
        outcome.Unread = in.Remaining();
        outcome.Messages = !Notifier.Messages().empty();
        return outcome;
    }
};

// Truncates a copy of the bytes. Callers pass a size no larger than the vector.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Overwrites bytes of a copy starting at the given offset. Callers keep the written span inside
// the vector.
std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t at, const std::vector<uint8_t>& values)
{
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
}

// Each damaged or altered document must either load completely or give a cause. The objects and
// operations counts show what was kept in each case.
TEST_F(DamagedDocuments, NoneLoadsAsCompleteWhileSomethingWasLeftOut)
{
    const std::vector<uint8_t> withoutOperations = SavedDocument();
    const std::vector<TBytes> records = Records(Section("QV-3.6"));
    // Loading the seven records fills the global list, so the next SavedDocument call writes them
    // after the two lines.
    ASSERT_FALSE(LoadDocument(DocumentWithOperations("QV-3.6", records)).Partial);
    const std::vector<uint8_t> saved = SavedDocument();

    // The layout the test relies on: empty layers, no source blocks, two
    // objects, byte 4, the count of seven operations and their records.
    const size_t countAt = 6 + 4 + 1 + 4 + 1;
    // A document without operations ends with the section byte and a 4-byte count. The count is -1
    // for an empty list and 6 for seven operations.
    const size_t sectionAt = withoutOperations.size() - 5;
    ASSERT_EQ(Cut(saved, countAt + 4), TBytes().Str("QV-3.6").I16(1).I16(256).U8(2).I32(0).U8(3).I32(2).Data());
    ASSERT_EQ(Cut(saved, sectionAt + 5), Cut(With(withoutOperations, sectionAt + 1, {6, 0, 0, 0}), sectionAt + 5));
    // The records as saved (the empty chain of the first one is gone).
    std::vector<size_t> recordSizes;
    for (int32_t i = 0; i < OpManager().Count(); ++i) {
        TMemoryStream record;
        OpManager().Operation(i).SaveToStream(record);
        recordSizes.push_back(static_cast<size_t>(record.Size()));
    }
    ASSERT_EQ(recordSizes.size(), records.size());
    ASSERT_EQ(saved.size(), sectionAt + 5 + std::accumulate(recordSizes.begin(), recordSizes.end(), size_t{0}));
    // The third record starts after the section header and the first two records, measured at
    // their saved sizes.
    const size_t thirdRecordAt = sectionAt + 5 + recordSizes[0] + recordSizes[1];

    std::vector<uint8_t> trailing = saved;
    trailing.insert(trailing.end(), {1, 2, 3});
    // Cut just before the operations section, and the version's character 5 changed from '6' to
    // '2' to make "QV-3.2". That older version may end after its objects, while the current one
    // reports that no operations were found.
    std::vector<uint8_t> older = Cut(saved, sectionAt);
    older[5] = '2';
    struct TCase {
        const char* Name;
        std::vector<uint8_t> File;
        std::string Cause; // "*": any cause
        int32_t Objects;
        int32_t Operations;
    };
    const std::string anyCause = "*";
    // Setting the count's high byte to 0x80 gives a negative count, which is refused before any
    // object is read. Setting it to 0x01 gives a huge positive count, which fails only after the
    // two stored objects have been read.
    const std::vector<TCase> cases = {
        {"as saved", saved, "", 2, 7},
        {"cut right after the objects", Cut(saved, sectionAt), std::string(NoOperationsFoundText), 2, 0},
        {"operations byte 5", With(saved, sectionAt, {5}), UnknownSectionText(5), 2, 0},
        {"object count -1", With(saved, countAt, {0xFF, 0xFF, 0xFF, 0xFF}), InvalidObjectCountText(-1), 0, 0},
        {"object count's high byte flipped", With(saved, countAt + 3, {0x80}),
         InvalidObjectCountText(int32_t(0x80000002)), 0, 0},
        {"object count's high byte set", With(saved, countAt + 3, {0x01}), anyCause, 2, 0},
        {"one operation fewer counted", With(saved, sectionAt + 1, {5}),
         UnreadBytesText(static_cast<int64_t>(recordSizes[6])), 2, 6},
        {"bytes after the operations", trailing, UnreadBytesText(3), 2, 7},
        {"cut inside the third operation", Cut(saved, thirdRecordAt + 10), "LoadFromStream: Invalid stream.", 2, 2},
        {"older file that ends after its objects", older, "", 2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadOutcome outcome = LoadBytes(c.File);
        if (c.Cause == anyCause) {
            EXPECT_FALSE(outcome.Cause.empty());
        } else {
            EXPECT_EQ(outcome.Cause, c.Cause);
        }
        EXPECT_EQ(outcome.Objects, c.Objects);
        EXPECT_EQ(outcome.Operations, c.Operations);
        // A load with no cause must also have read every byte.
        if (c.Cause.empty()) {
            EXPECT_EQ(outcome.Unread, 0);
        }
    }
}

TEST_F(DamagedDocuments, TheShippedSampleIsReadWhole)
{
    const TLoadOutcome outcome = LoadBytes(ReadFileBytes(std::string(KB_DATA_SOURCE_DIR) + "/samples/sample.kvx"));
    EXPECT_EQ(outcome.Cause, "");
    EXPECT_EQ(outcome.Unread, 0);
    EXPECT_GT(outcome.Objects, 0);
}

// The shipped samples, read as the program ships them, hold the depth
// passes of their pages in either unit: Post never refuses them.
TEST_F(DamagedDocuments, TheShippedSamplesHoldTheirDepthPasses)
{
    // Counts the operations of kinds that have depth passes, over both units. This proves that the
    // loop judged something.
    int judged = 0;
    for (const bool mm : {true, false}) {
        // The unit is set before the files are read, so each sample is loaded under each unit.
        AppConfig().SetUnit(mm);
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KB_DATA_SOURCE_DIR) + "/samples")) {
            if (entry.path().extension() != ".kvx")
                continue;
            SCOPED_TRACE(entry.path().filename().string() + (mm ? " mm" : " inch"));
            EXPECT_EQ(LoadBytes(ReadFileBytes(entry.path().string())).Cause, "");
            for (int i = 0; i < OpManager().Count(); ++i) {
                const TOpManagerField& op = OpManager().Operation(i);
                EXPECT_TRUE(op.HoldsPlannedDepthPasses()) << op.Comment;
                judged += HasDepthPasses(op.Kind) ? 1 : 0;
            }
        }
    }
    EXPECT_GE(judged, 4) << "the milling sample's pocket and contour, in both units";
}

// Changes every third byte of a saved document to each of four values. Each result must either
// load whole, with nothing left unread, or report a cause or a message.
TEST_F(DamagedDocuments, EverySingleByteMutationIsReadWholeOrReported)
{
    const std::vector<TBytes> records = Records(Section("QV-3.6"));
    // Only the contour and drilling records are loaded, to keep the saved document shorter.
    ASSERT_FALSE(LoadDocument(DocumentWithOperations("QV-3.6", {records[0], records[2]})).Partial);
    const std::vector<uint8_t> saved = SavedDocument();
    ASSERT_GT(saved.size(), 300u);
    int complete = 0;
    int reported = 0;
    for (size_t at = 0; at < saved.size(); at += 3) {
        for (const uint8_t value : {uint8_t(saved[at] ^ 0x01), uint8_t(saved[at] ^ 0x80), uint8_t(0xFF), uint8_t(0)}) {
            // A value equal to the original byte would not be a change, so it is skipped.
            if (value == saved[at])
                continue;
            std::vector<uint8_t> mutated = saved;
            mutated[at] = value;
            const TLoadOutcome outcome = LoadBytes(mutated);
            // A load with no cause and no messages counts as complete, and must then have read
            // every byte.
            if (outcome.Cause.empty() && !outcome.Messages) {
                ++complete;
                EXPECT_EQ(outcome.Unread, 0) << "byte " << at << " = " << int(value);
            } else {
                ++reported;
            }
        }
    }
    // Both outcomes occur: changed values that still parse, and damage.
    EXPECT_GT(complete, 0);
    EXPECT_GT(reported, 0);
}

TEST_F(Operations, DepthPasses)
{
    // A contour. The arguments to ComputeDepthPasses are "5", the top, the depth and the step, and
    // a top of 0 with a depth of -10 gives a total of 10.
    TOpManagerField op(1);
    struct TCase {
        const char* Step;
        int32_t Count;
        double Depth;
        int32_t Remainder;
        double RemainderDepth;
        const char* Text1;
        const char* Text2;
    };
    // A step of 3 gives 3 × 3 = 9 with 1 left over as the remainder. A step of 2.5 gives exactly 4
    // passes. A step of 0, or of 12 (more than the total), gives one pass of 10.
    const TCase cases[] = {
        {"3", 3, 3, 1, 1, "3 passes of 3", "remainder 1"},
        {"2.5", 4, 2.5, 0, 0, "", "4 passes of 2.5"},
        {"0", 1, 10, 0, 0, "", "1 pass of 10"},
        {"12", 1, 10, 0, 0, "", "1 pass of 10"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Step);
        op.ComputeDepthPasses("5", "0", "-10", c.Step);
        const TParametriOperazione& p = *op.Parameters;
        EXPECT_EQ(p.PassCount, c.Count);
        EXPECT_DOUBLE_EQ(p.PassDepth, c.Depth);
        EXPECT_EQ(p.HasRemainder, c.Remainder);
        if (c.Remainder) {
            EXPECT_NEAR(p.RemainderDepth, c.RemainderDepth, 1e-12);
        }
        EXPECT_EQ(op.DepthPassText1, c.Text1);
        EXPECT_EQ(op.DepthPassText2, c.Text2);
        EXPECT_DOUBLE_EQ(op.PassDepth(1), c.Depth);
        // The pass after the last whole one is the remainder when there is one; otherwise it is
        // the plain step.
        EXPECT_DOUBLE_EQ(op.PassDepth(c.Count + 1), c.Remainder ? c.RemainderDepth : c.Depth);
    }
    // Texts still being typed change nothing.
    for (const char* step : {"", ".", "-"}) {
        op.ComputeDepthPasses("5", "0", "-10", step);
        // The expected text is the one left by the last case (step 12). A step that does not parse
        // leaves the earlier result in place.
        EXPECT_EQ(op.DepthPassText2, "1 pass of 10");
    }
    // A post without Z: one pass and text 724.
    Post.Omit = true;
    op.ComputeDepthPasses("5", "0", "-10", "3");
    EXPECT_EQ(op.Parameters->PassCount, 1);
    EXPECT_EQ(op.Parameters->HasRemainder, 0);
    EXPECT_EQ(op.DepthPassText1, "");
    EXPECT_EQ(op.DepthPassText2, LangText("724"));
    Post.Omit = false;
    Post.LPJ = true;
    op.ComputeDepthPasses("5", "0", "-10", "2.5");
    EXPECT_EQ(op.Parameters->PassCount, 1);
    Post.LPJ = false;

    // Inch: a step above the system tolerance that rounds to 0 at four
    // decimals is one pass of the whole depth.
    AppConfig().SetUnit(false);
    // The step must be above the system tolerance, so that the single pass comes from rounding to
    // four decimals and not from the tolerance check.
    ASSERT_LT(AppConfig().SystemTol, 0.00004);
    op.ComputeDepthPasses("0.2", "0", "-0.5", "0.00004");
    EXPECT_EQ(op.Parameters->PassCount, 1);
    EXPECT_DOUBLE_EQ(op.Parameters->PassDepth, 0.5);
    EXPECT_EQ(op.DepthPassText2, "1 pass of 0.5");
    op.ComputeDepthPasses("0.2", "0", "-0.5", "0.125");
    // 0.5 / 0.125 = 4 whole passes, with no remainder.
    EXPECT_EQ(op.Parameters->PassCount, 4);
    EXPECT_EQ(op.DepthPassText2, "4 passes of 0.125");
}

// The depth levels a top, depth and step cut to, worked out here: whole
// steps while they fit, then the rest when it is more than the chain
// tolerance; a step of 0 or beyond the total is one level at the depth.
std::vector<double> Levels(double top, double depth, double step)
{
    // Example: top 0, depth -2.5, step 2 gives a total of 2.5 and whole = 1, so the levels are
    // {-2}. The 0.5 left is more than the chain tolerance, so -2.5 is added as well.
    const double total = std::fabs(top - depth);
    if (step <= 0 || step >= total)
        return {top - total};
    // The 1e-9 keeps a quotient such as 0.3 / 0.1, which is 2.9999999999999996 in doubles, from
    // flooring one step short.
    const int whole = static_cast<int>(std::floor(total / step + 1e-9));
    std::vector<double> levels;
    for (int k = 1; k <= whole; ++k)
        levels.push_back(top - k * step);
    if (total - whole * step > ChainTol())
        levels.push_back(top - total);
    return levels;
}

// Calculated under a post that writes depths, an operation holds the
// passes of its top, depth and step. Calculated again under a post that
// writes none (either flag), it holds one pass at the pass depth it held
// before, or at 0 when it never had one: that is still its plan only when
// its levels are that one level. Drilling holds no passes to judge.
TEST_F(Operations, HeldDepthPassesAreJudgedByTheirTopDepthAndStep)
{
    struct TCase {
        bool Mm;
        const char* Top;
        const char* Depth;
        const char* Step;
    };
    const TCase cases[] = {
        {true, "0", "-2", "1"},      {true, "0", "-3", "1.5"},  {true, "0", "-2.5", "2"},
        {true, "1", "-9", "3"},      {true, "0", "-2", "2"},    {true, "0", "-2", "0"},
        {true, "0", "-1", "0.999"},  {true, "0", "0", "1"},     {false, "0", "-0.5", "0.125"},
        {false, "0", "-0.1", "0.08"}, {false, "0", "-0.08", "0.08"}, {false, "0.1", "-0.25", "0.1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Top) + " " + c.Depth + " " + c.Step);
        AppConfig().SetUnit(c.Mm);
        const double top = *ParseDecimal(c.Top), depth = *ParseDecimal(c.Depth), step = *ParseDecimal(c.Step);
        const std::vector<double> levels = Levels(top, depth, step);
        for (const int kind : {OpKind::Contour, OpKind::Pocket, OpKind::Letters}) {
            SCOPED_TRACE(kind);
            // Each of the two post flags is tried on its own, with a fresh operation each time.
            for (bool* noZ : {&Post.Omit, &Post.LPJ}) {
                TOpManagerField op(kind);
                TParametriOperazione& p = *op.Parameters;
                p.ZTop = top;
                p.ZDepth = depth;
                p.ZStep = step;
                // The flag is set only for the computation and cleared at once, so
                // HoldsPlannedDepthPasses is always judged with a post that writes Z.
                const auto compute = [&](bool withoutZ) {
                    *noZ = withoutZ;
                    op.ComputeDepthPasses("5", c.Top, c.Depth, c.Step);
                    *noZ = false;
                };
                compute(true);
                // With no earlier pass depth, the single pass sits at top - 0 = top. That matches
                // the plan only when the levels are {top}, as in the "0", "0", "1" case.
                EXPECT_EQ(op.HoldsPlannedDepthPasses(), levels == std::vector<double>{top}) << "never planned";
                compute(false);
                EXPECT_TRUE(op.HoldsPlannedDepthPasses());
                const double held = p.PassDepth;
                compute(true);
                // Example: "0", "-2", "2" gives levels {-2}, held = 2 and top - held = -2, so the
                // passes still hold. "0", "-2", "1" gives two levels, so they do not.
                EXPECT_EQ(op.HoldsPlannedDepthPasses(),
                          levels.size() == 1 && std::fabs(levels.front() - (top - held)) < 1e-9);
            }
        }
        TOpManagerField drilling(OpKind::Drilling);
        drilling.Parameters->ZDepth = depth;
        drilling.Parameters->ZStep = step;
        drilling.Parameters->PassCount = 7;
        // Drilling counts as holding its passes whatever its depth, step or pass count.
        EXPECT_TRUE(drilling.HoldsPlannedDepthPasses());
    }
}

// Neighbours in the list, the last operation and LastIndex. Then the first and last toolpath
// vertices and the vertex count of a single operation.
TEST_F(Operations, ListNeighboursLastOperationAndLastIndex)
{
    TOpManager& m = OpManager();
    EXPECT_EQ(m.LastOperation(), nullptr);
    TOpManagerField* a = m.AddOperation(std::make_unique<TOpManagerField>(1));
    EXPECT_EQ(m.LastOperation(), a);
    a->IsNew = 0;
    // As these asserts require, when the last operation has IsNew 0 the one before it is returned,
    // and null when there is none.
    EXPECT_EQ(m.LastOperation(), nullptr);
    TOpManagerField* b = m.AddOperation(std::make_unique<TOpManagerField>(2));
    EXPECT_EQ(m.LastOperation(), b);
    b->IsNew = 0;
    EXPECT_EQ(m.LastOperation(), a);
    EXPECT_EQ(m.OperationAfter(a), b);
    EXPECT_EQ(m.OperationBefore(b), a);
    EXPECT_EQ(m.OperationAfter(b), nullptr);
    EXPECT_EQ(m.OperationBefore(a), nullptr);
    TOpManagerField outside(1);
    EXPECT_EQ(m.OperationAfter(&outside), nullptr);
    // LastIndex is the index of the operation added last.
    EXPECT_EQ(m.LastIndex, 1);
    m.DeleteOperation(1);
    m.DeleteOperation(0);
    // This third delete runs on an already empty list, and the test carries on.
    m.DeleteOperation(0);
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.LastIndex, 1);

    // The toolpath's first and last vertices and its vertex count.
    TOpManagerField op(1);
    EXPECT_EQ(op.FirstToolpathVertex(), nullptr);
    EXPECT_EQ(op.LastToolpathVertex(), nullptr);
    // The first curve stays empty, so the first and last vertices have to come from the second
    // curve.
    op.Toolpaths.push_back(std::make_unique<TCurvaNci3d>());
    op.Toolpaths.push_back(std::make_unique<TCurvaNci3d>());
    op.Toolpaths[1]->AddVertex(TAVertice3d::CreateAt({1, 2, 3}));
    op.Toolpaths[1]->AddVertex(TAVertice3d::CreateAt({4, 5, 6}));
    EXPECT_EQ(op.FirstToolpathVertex()->EndPoint.X, 1);
    EXPECT_EQ(op.LastToolpathVertex()->EndPoint.X, 4);
    EXPECT_EQ(op.ToolpathVertexCount(), 2);
    op.ClearToolpaths();
    EXPECT_TRUE(op.Toolpaths.empty());
}

// The constructor makes an overlay group under the objects root. Destroying the operation removes
// that group and anything added under it, and clears it as the current operation.
TEST_F(Operations, DisplayGroupIsAnOverlayUnderTheObjectRoot)
{
    TRecordingScene scene;
    TViewServices services;
    services.Scene = &scene;
    TViewServicesScope scope(services);
    auto op = std::make_unique<TOpManagerField>(1);
    const TSceneNodeId group = op->DisplayGroup;
    const TRecordingScene::TNode* node = scene.Node(group);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Overlay);
    EXPECT_EQ(node->Parent, scene.Group(TSceneGroup::Objects));
    const TSceneNodeId lines = scene.AddLines(group, TSceneLines{});
    SetCurrentOperation(op.get());
    op.reset();
    EXPECT_EQ(scene.Node(group), nullptr);
    EXPECT_EQ(scene.Node(lines), nullptr);
    EXPECT_EQ(CurrentOperation(), nullptr);
}

TEST_F(Operations, LathePointsComeFromTheLastOperationOrTheDefaults)
{
    struct TCase {
        bool Millimetres;
        TLathePoint Entry;
        TLathePoint Exit;
    };
    // The entry and exit defaults depend on the unit: 2 mm or 0.1 inch. The exit sits at 45°, so
    // in millimetres √2 · √2 = 2, which puts it 2 from the origin.
    for (const TCase& c : {TCase{true, {-2, 0}, {1.4142135623730951, 1.4142135623730951}},
                           TCase{false, {-0.1, 0}, {0.07071067811865475, 0.07071067811865475}}}) {
        AppConfig().SetUnit(c.Millimetres);
        TOpManagerField op(7);
        EXPECT_EQ(op.Parameters->LatheHome.X, 50);
        EXPECT_EQ(op.Parameters->LatheHome.Z, 25);
        EXPECT_EQ(op.Parameters->LatheEntry.X, c.Entry.X);
        EXPECT_EQ(op.Parameters->LatheEntry.Z, c.Entry.Z);
        EXPECT_EQ(op.Parameters->LatheExit.X, c.Exit.X);
        EXPECT_EQ(op.Parameters->LatheExit.Z, c.Exit.Z);
        EXPECT_EQ(op.Parameters->PassCount, 1);
    }
    AppConfig().SetUnit(true);
    // Copied from the last operation, whatever its kind.
    TOpManagerField* last = OpManager().AddOperation(std::make_unique<TOpManagerField>(1));
    last->Parameters->LatheHome = {7, 8};
    last->Parameters->LatheEntry = {-3, 1};
    last->Parameters->LatheExit = {2, 2};
    TOpManagerField op(11);
    EXPECT_EQ(op.Parameters->LatheHome.X, 7);
    EXPECT_EQ(op.Parameters->LatheEntry.X, -3);
    EXPECT_EQ(op.Parameters->LatheExit.Z, 2);
}

TEST_F(Operations, CaptionsAndTreeNodes)
{
    TOpManagerField mill(1);
    TOpManagerField lathe(7);
    TOpManagerField laser(9);
    // Mill and laser tools come from the page; the lathe takes the library's first insert.
    for (auto [op, number, name, size] : {std::tuple{&mill, 4, "Flat 3", 3.0}, {&laser, 0, "Cut", 0.1}}) {
        op->Parameters->ToolData->ToolNumber = number;
        op->Parameters->ToolData->ToolName = name;
        op->Parameters->ToolData->Diameter = size;
    }
    EXPECT_EQ(OperationKindCaption(mill), "Contour T4 D3 (Flat 3)");
    EXPECT_EQ(OperationKindCaption(lathe), "Lathe finishing Insert R0.4 (VNMG)");
    EXPECT_EQ(OperationKindCaption(laser), "Laser cut D0.1 (Cut)");
    mill.Comment = "outer wall";
    EXPECT_EQ(OperationCaption(mill), "Contour T4 D3 (Flat 3) outer wall");
    // A laser with no comment has a caption that is just its kind caption.
    EXPECT_EQ(OperationCaption(laser), OperationKindCaption(laser));

    TFakeOperationsTree tree;
    AddOperationNode(tree, mill); // no root: nothing
    EXPECT_TRUE(tree.Nodes.empty());
    // A second InitTree must not add a second root.
    OpManager().InitTree(tree);
    OpManager().InitTree(tree);
    ASSERT_EQ(tree.Roots.size(), 1u);
    EXPECT_EQ(tree.Nodes.at(tree.Root()).Text, "Operations - grbl");
    EXPECT_TRUE(tree.Nodes.at(tree.Root()).Expanded);

    mill.Toolpaths.push_back(std::make_unique<TCurvaNci3d>());
    mill.Toolpaths[0]->AddVertex(TAVertice3d::CreateAt({0, 0, 0}));
    // The mill's toolpath has one vertex at this point, so its toolpath child reads "Toolpath
    // (1)".
    AddOperationNode(tree, mill);
    // Switched off with discarded toolpaths: image 5, left collapsed, and its Parameters child
    // shows 7.
    laser.SwitchedOff = 1;
    laser.ToolpathsDiscarded = 1;
    AddOperationNode(tree, laser);
    const auto& m = tree.Nodes.at(mill.TreeNode);
    EXPECT_EQ(m.Text, "Contour T4 D3 (Flat 3) outer wall");
    EXPECT_EQ(m.Image, 1);
    EXPECT_TRUE(m.Expanded);
    ASSERT_EQ(m.Children.size(), 2u);
    EXPECT_EQ(tree.Nodes.at(m.Children[0]).Text, "Parameters");
    EXPECT_EQ(tree.Nodes.at(m.Children[0]).Image, 3);
    EXPECT_EQ(tree.Nodes.at(m.Children[1]).Text, "Toolpath (1)");
    EXPECT_EQ(tree.Nodes.at(m.Children[1]).Image, 4);
    const auto& l = tree.Nodes.at(laser.TreeNode);
    EXPECT_EQ(l.Image, 5);
    EXPECT_FALSE(l.Expanded);
    EXPECT_EQ(tree.Nodes.at(l.Children[0]).Image, 7);

    mill.Comment.clear();
    mill.Toolpaths[0]->AddVertex(TAVertice3d::CreateAt({1, 0, 0}));
    // Updating the node refreshes both the caption, now without the cleared comment, and the
    // vertex count, now 2.
    UpdateOperationNode(tree, mill);
    EXPECT_EQ(tree.Nodes.at(mill.TreeNode).Text, "Contour T4 D3 (Flat 3)");
    EXPECT_EQ(tree.Nodes.at(m.Children[1]).Text, "Toolpath (2)");
    TOpManagerField loose(2); // never added to the tree
    UpdateOperationNode(tree, loose);
    // The root plus, for each of the two added operations, its node and two children: 1 + 2 × 3 =
    // 7. The loose operation adds none.
    EXPECT_EQ(tree.Nodes.size(), 7u);
}

} // namespace
