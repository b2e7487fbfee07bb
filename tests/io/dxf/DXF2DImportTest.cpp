/*
 * Checks the DXF 2D import by feeding it texts built from code and value lines and looking at what
 * it fills in. Each test wraps its text in a TImport: its arrow reaches the importer's settings
 * and results (version, extents, skips, damage, counters), while Document and Objects() show what
 * was added. Settings are set before Read or ReadAsContainer. Separate tests cover the header, the
 * layer table, block definitions and their inserts, skipped kinds, damaged or cut text, placement,
 * container reading and the drawing limit. FullFile feeds the two sweeps that cut or alter a known
 * good file.
 */
#include "io/dxf/DXF2DImport.h"

#include "core/entities/Block2D.h"
#include "core/entities/Container2D.h"
#include "core/entities/Line2D.h"
#include "core/entities/Punto2D.h"
#include "core/entities/VectFont.h"
#include "core/model/DrawingLimit.h"
#include "core/settings/AppConfig.h"
#include "io/dxf/ACIColors.h"
#include "tests/io/DXFImportTestSupport.h"
#include "tests/support/RecordingSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dxf2_d_import_test {

using namespace kbtest;

namespace {

// Wraps the given variable pairs in a HEADER section, from its SECTION line to its ENDSEC.
std::string HeaderSection(std::initializer_list<std::string> variables)
{
    return Dxf({"0", "SECTION", "2", "HEADER"}) + Dxf(variables) + Dxf({"0", "ENDSEC"});
}

// A header followed by an entities section with no entities, so the header is all there is to
// read.
std::string HeaderFile(std::initializer_list<std::string> variables)
{
    return HeaderSection(variables) + EntitiesFile({});
}

// EXPECT_EQ would split a braced list at its commas. Inside this call's parentheses the list stays
// one argument and comes back as the vector type Skipped() is compared with.
std::vector<TDXFSkip> Skips(std::initializer_list<TDXFSkip> skips)
{
    return skips;
}

// The name of the source block a reference points to, as text, so tests see the name the import
// gave it.
std::string BlockNameOf(const TBlock2D& reference)
{
    return BlockNameText(reference.SourceBlock()->Name());
}

// A source block of the document before the import.
TSourceBlock2D* AddBlock(TQV_01Cmp2D& document, const std::string& name)
{
    // One line from (0, 0) to (9, 9) makes the block non-empty. It is added before Read, so the
    // import meets its name already taken.
    std::vector<std::unique_ptr<TObject2D>> children;
    children.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(9, 9)));
    return document.AddSourceBlock(std::make_unique<TSourceBlock2D>(-1, std::move(children), name));
}

// A complete file with every section and the entity kinds read group by
// group and pair by pair; the sweeps cut it anywhere.
const std::string FullFile =
    HeaderSection({"9", "$ACADVER", "1", "AC1015", "9", "$EXTMIN", "10", "0", "20", "0"}) +
    Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "A", "62", "1", "0", "ENDTAB",
         "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "OUTER", "70", "0", "10", "1", "20", "1",
         "0", "LINE", "10", "1", "20", "1", "11", "2", "21", "1", "0", "INSERT", "2", "INNER", "10", "1", "20", "1",
         "0", "ENDBLK", "0", "BLOCK", "2", "INNER", "10", "0", "20", "0", "0", "CIRCLE", "10", "0", "20", "0", "40",
         "1", "0", "ENDBLK", "0", "ENDSEC"}) +
    EntitiesFile({"0", "LINE", "8", "A", "10", "0", "20", "0", "11", "1", "21", "0",
                  "0", "POLYLINE", "70", "1", "0", "VERTEX", "10", "0", "20", "0", "42", "1", "0", "VERTEX", "10",
                  "2", "20", "0", "0", "SEQEND",
                  "0", "LWPOLYLINE", "90", "2", "70", "1", "10", "0", "20", "5", "42", "0.5", "10", "3", "20", "5",
                  "0", "SPLINE", "71", "3", "72", "8", "73", "4", "40", "0", "40", "0", "40", "0", "40", "0", "40",
                  "1", "40", "1", "40", "1", "40", "1", "10", "0", "20", "0", "10", "1", "20", "1", "10", "2", "20",
                  "0", "10", "3", "20", "1",
                  "0", "INSERT", "2", "OUTER", "10", "10", "20", "10",
                  "0", "ARC", "10", "0", "20", "0", "40", "2", "50", "0", "51", "180"});

} // namespace

TEST(DXFImportHeader, ReadsReleaseExtentsAndAngleDirection)
{
    const TRect2D standard{MakePoint2D(-1000, -1000), MakePoint2D(1000, 1000)};
    // In "extents normalised", $EXTMIN (10, 5) and $EXTMAX (0, 20) must come out as (0, 5) and
    // (10, 20): the smaller coordinate of each axis first. Its 30 group, the Z value, plays no
    // part. Without a header, or with an unknown release, the version is 10.
    const struct {
        const char* Name;
        std::string Text;
        uint16_t Version;
        TRect2D Extents;
        bool HasExtents;
        bool CounterClockwise;
    } cases[] = {
        {"no header", EntitiesFile({}), 10, standard, false, true},
        {"release 2000", HeaderFile({"9", "$ACADVER", "1", "AC1015"}), 2000, standard, false, true},
        {"release 12", HeaderFile({"9", "$ACADVER", "1", "AC1009"}), 12, standard, false, true},
        {"release 2018", HeaderFile({"9", "$ACADVER", "1", "AC1032"}), 2018, standard, false, true},
        {"unknown release", HeaderFile({"9", "$ACADVER", "1", "AC2099"}), 10, standard, false, true},
        {"extents normalised",
         HeaderFile({"9", "$EXTMIN", "10", "10", "20", "5", "30", "0", "9", "$EXTMAX", "10", "0", "20", "20"}), 10,
         {MakePoint2D(0, 5), MakePoint2D(10, 20)}, true, true},
        {"clockwise angles", HeaderFile({"9", "$ANGDIR", "70", "1"}), 10, standard, false, false},
        {"counter-clockwise angles", HeaderFile({"9", "$ANGDIR", "70", "0"}), 10, standard, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImport import(c.Text);
        import.Read();
        EXPECT_EQ(import->Version(), c.Version);
        EXPECT_EQ(import->HasExtents(), c.HasExtents);
        // Tolerance 0.0: the extents must match the text exactly.
        EXPECT_POINT_NEAR(import->Extents().FirstEdge, c.Extents.FirstEdge.X, c.Extents.FirstEdge.Y, 0.0);
        EXPECT_POINT_NEAR(import->Extents().SecondEdge, c.Extents.SecondEdge.X, c.Extents.SecondEdge.Y, 0.0);
        EXPECT_EQ(import->CounterClockwise(), c.CounterClockwise);
        // None of these texts is damaged, so none may leave the import incomplete.
        EXPECT_FALSE(import->Incomplete());
    }
}

// The LTYPE table is passed over. A, first in the LAYER table, becomes layer 0 and B layer 1.
TEST(DXFImportLayers, TableOrderGivesTheLayerNumber)
{
    const std::string tables =
        Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LTYPE", "0", "LTYPE", "2", "DASHED", "0", "ENDTAB",
             "0", "TABLE", "2", "LAYER", "70", "2", "0", "LAYER", "2", "A", "70", "0", "62", "1", "0", "LAYER", "2",
             "B", "62", "-5", "0", "ENDTAB", "0", "ENDSEC"});
    // The entity on C, a name missing from the table, gets layer 1, the same as the entity before
    // it.
    const std::string entities = EntitiesFile({
        "0", "LINE", "8", "b", "10", "0", "20", "0", "11", "1", "21", "0", // names compare without case
        "0", "LINE", "8", "C", "10", "0", "20", "0", "11", "1", "21", "0", // not in the table: as before
        "0", "POINT", "8", "A", "10", "0", "20", "0",
    });
    {
        TImport import(tables + entities);
        import.Read();
        const TQV_21Layer& a = import.Document.Layers().GetLayer(0);
        const TQV_21Layer& b = import.Document.Layers().GetLayer(1);
        EXPECT_EQ(a.Name(), "A");
        // Colours keep red in the low byte and blue in the third: ACI 1 gives 0x0000FF. B's -5, a
        // layer switched off by its sign, still gives colour 5.
        EXPECT_EQ(a.Pen().Color, 0x000000FFu); // red
        EXPECT_EQ(b.Name(), "B");
        EXPECT_EQ(b.Pen().Color, 0x00FF0000u); // blue, also for a layer that is off
        EXPECT_EQ(a.Brush().Style, 1);         // clear
        EXPECT_EQ(b.Brush().Style, 1);
        // Both table layers are marked modified; layer 2, with no table entry, is not.
        EXPECT_TRUE(a.Modified() && b.Modified());
        EXPECT_FALSE(import.Document.Layers().GetLayer(2).Modified());
        // LayerNames lists the table's names in table order.
        EXPECT_EQ(import->LayerNames(), (std::vector<std::string>{"A", "B"}));
        const auto objects = import.Objects();
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[0]->Layer(), 1);
        EXPECT_EQ(objects[1]->Layer(), 1);
        EXPECT_EQ(objects[2]->Layer(), 0);
    }
    {
        // With LayerAttributes off, layer 1 keeps the name Layer_1 and stays unmodified. The
        // entity on b still goes to layer 1 by table order.
        TImport import(tables + entities);
        import->LayerAttributes = false;
        import.Read();
        EXPECT_EQ(import.Document.Layers().GetLayer(1).Name(), "Layer_1");
        EXPECT_FALSE(import.Document.Layers().GetLayer(1).Modified());
        EXPECT_EQ(import.Objects()[0]->Layer(), 1);
    }
}

TEST(DXFImportLayers, EntriesPastTheTableWrapAndOddColoursKeepThePen)
{
    // Entries L0 to L256 all have colour 3, except L256, whose 300 lies beyond the colour table.
    // BYLAYER then closes the table with the smallest 32-bit colour.
    std::string tables = Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER"});
    for (int i = 0; i < 257; ++i)
        tables += Dxf({"0", "LAYER", "2", "L" + std::to_string(i), "62", i == 256 ? "300" : "3"});
    tables += Dxf({"0", "LAYER", "2", "BYLAYER", "62", "-2147483648", "0", "ENDTAB", "0", "ENDSEC"});
    TImport import(tables + EntitiesFile({"0", "POINT", "8", "L256", "10", "0", "20", "0", "0", "POINT", "8", "L5",
                                          "10", "0", "20", "0"}));
    import.Read();
    // These odd entries are no damage.
    EXPECT_FALSE(import->Incomplete());
    // L256 wrapped to layer 0 (its name now), colour 300 left its pen green.
    EXPECT_EQ(import.Document.Layers().GetLayer(0).Name(), "L256");
    EXPECT_EQ(import.Document.Layers().GetLayer(0).Pen().Color, *ACIColor(3));
    // The 258th entry, BYLAYER, likewise wraps to layer 1, and its colour leaves the green pen
    // that L1 gave.
    EXPECT_EQ(import.Document.Layers().GetLayer(1).Name(), "BYLAYER");
    EXPECT_EQ(import.Document.Layers().GetLayer(1).Pen().Color, *ACIColor(3));
    // Entities find layers by their current names: L256 now names layer 0, while L5 kept layer 5.
    EXPECT_EQ(import.Objects()[0]->Layer(), 0);
    EXPECT_EQ(import.Objects()[1]->Layer(), 5);
}

TEST(DXFImportBlocks, DefinitionsNestedInsertsAndBasePoints)
{
    TImport import(Dxf({"0", "SECTION", "2", "BLOCKS",
                        // anonymous: not read, and its inserts find nothing
                        "0", "BLOCK", "2", "*D1", "70", "1", "10", "0", "20", "0", "0", "LINE", "10", "0", "20", "0",
                        "11", "1", "21", "1", "0", "ENDBLK",
                        // base (5, 5); inserts a block defined later
                        "0", "BLOCK", "2", "OUTER", "70", "0", "10", "5", "20", "5", "0", "LINE", "10", "5", "20",
                        "5", "11", "6", "21", "5", "0", "INSERT", "2", "INNER", "10", "5", "20", "5", "0", "ENDBLK",
                        "0", "BLOCK", "2", "INNER", "70", "0", "10", "0", "20", "0", "0", "CIRCLE", "10", "0", "20",
                        "0", "40", "1", "0", "ENDBLK",
                        // without a name
                        "0", "BLOCK", "70", "0", "0", "POINT", "10", "1", "20", "1", "0", "ENDBLK",
                        // without objects: dropped
                        "0", "BLOCK", "2", "EMPTY", "0", "ENDBLK", "0", "ENDSEC"}) +
                   EntitiesFile({"0", "INSERT", "2", "OUTER", "10", "100", "20", "0", "0", "INSERT", "2", "*D1",
                                 "10", "0", "20", "0"}));
    // Two blocks exist before Read, so the block count below starts from two.
    AddBlock(import.Document, "P1");
    AddBlock(import.Document, "P2");
    import.Read();

    ASSERT_EQ(import.Document.SourceBlocksCount(), 5); // P1, P2, OUTER, INNER, BLOCK4
    TSourceBlock2D& outer = import.Document.FindSourceBlock("OUTER");
    TSourceBlock2D& inner = import.Document.FindSourceBlock("INNER");
    EXPECT_NO_THROW(import.Document.FindSourceBlock("BLOCK4")); // four blocks when it was read
    // The anonymous block and the block without objects are never stored, so looking them up
    // throws.
    EXPECT_THROW(import.Document.FindSourceBlock("*D1"), std::exception);
    EXPECT_THROW(import.Document.FindSourceBlock("EMPTY"), std::exception);

    // The nested insert is linked to the block defined after it.
    TGraphicObjIterator children = outer.Objects().GetIterator();
    // The first child is OUTER's line; the second must be its insert of INNER.
    children.First();
    auto* nested = dynamic_cast<TInsert*>(children.Next());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->SourceBlock(), &inner);
    // Only that nested insert refers to INNER; the top-level insert refers to OUTER.
    EXPECT_EQ(inner.ReferenceCount(), 1);

    // The base point moved to the origin: the outer block spans the inner
    // circle of radius 1 at the origin, and the reference sits at (100, 0).
    ASSERT_EQ(import.Objects().size(), 1u);
    // Worked: OUTER's base (5, 5) is subtracted, so its line (5, 5)-(6, 5) becomes (0, 0)-(1, 0)
    // and lies inside the circle's box.
    const auto& reference = import.Object<TBlock2D>(0);
    EXPECT_EQ(reference.SourceBlock(), &outer);
    EXPECT_POINT_NEAR(reference.Box().FirstEdge, 99, -1, 0.01); // the circle's 50 segments
    EXPECT_POINT_NEAR(reference.Box().SecondEdge, 101, 1, 0.01);
    // Counters count the insert that was read, not the skipped one of *D1.
    EXPECT_EQ(import->Counters().Inserts, 1u);

    // Skipping the insert of *D1 leaves the import incomplete, counts one INSERT and adds the note
    // on blocks.
    EXPECT_TRUE(import->Incomplete());
    EXPECT_EQ(import->Skipped(), Skips({{"INSERT", 1}}));
    EXPECT_EQ(import->SkipNotes(), std::vector<std::string>{"Some blocks cannot be read."});
}

// Block names keep 13 bytes. LONGBLOCKNAME_A, read first, becomes LONGBLOCKNAME, exactly 13 bytes.
// LONGBLOCKNAME_B would clash, so it becomes LONGBLOCKNA~1, cut short to fit the suffix. DOOR
// clashes with the document's own block and becomes DOOR~1.
TEST(DXFImportBlocks, NamesStayApartInTheirThirteenBytes)
{
    TImport import(Dxf({"0", "SECTION", "2", "BLOCKS",
                        "0", "BLOCK", "2", "LONGBLOCKNAME_A", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0",
                        "0", "ENDBLK",
                        "0", "BLOCK", "2", "LONGBLOCKNAME_B", "0", "LINE", "10", "0", "20", "0", "11", "0", "21", "2",
                        "0", "ENDBLK",
                        "0", "BLOCK", "2", "DOOR", "0", "LINE", "10", "0", "20", "0", "11", "3", "21", "0",
                        "0", "ENDBLK", "0", "ENDSEC"}) +
                   EntitiesFile({"0", "INSERT", "2", "LONGBLOCKNAME_B", "0", "INSERT", "2", "LONGBLOCKNAME_A", "0",
                                 "INSERT", "2", "DOOR", "0", "INSERT", "2", "LONGBLOCKNAME_C"}));
    TSourceBlock2D* libraryDoor = AddBlock(import.Document, "DOOR");
    import.Read();

    // The fourth insert, of LONGBLOCKNAME_C, is skipped, so three references remain, in file
    // order.
    ASSERT_EQ(import.Objects().size(), 3u);
    const auto& b = import.Object<TBlock2D>(0);
    const auto& a = import.Object<TBlock2D>(1);
    const auto& door = import.Object<TBlock2D>(2);
    EXPECT_EQ(BlockNameOf(a), "LONGBLOCKNAME");
    EXPECT_EQ(BlockNameOf(b), "LONGBLOCKNA~1");
    EXPECT_EQ(BlockNameOf(door), "DOOR~1");
    // Each reference's box ends where its own block's line ends, at (1, 0), (0, 2) or (3, 0). This
    // shows each insert found the block of its full name.
    EXPECT_POINT_NEAR(a.Box().SecondEdge, 1, 0, 1e-12);
    EXPECT_POINT_NEAR(b.Box().SecondEdge, 0, 2, 1e-12);
    EXPECT_POINT_NEAR(door.Box().SecondEdge, 3, 0, 1e-12);
    // The file's DOOR insert went to the file's block, so the document's DOOR gained no reference.
    EXPECT_EQ(libraryDoor->ReferenceCount(), 0);
    // Its first 13 bytes are those of block A, but the file has no such block.
    EXPECT_EQ(import->Skipped(), Skips({{"INSERT", 1}}));
}

// SELF loses its insert of itself. Of PING and PONG, which insert each other, PING keeps its
// insert and PONG loses its insert of PING, giving two refused inserts. Worked: PING's line ends
// at (1, 0), and PONG, inserted at (0, 5), brings a line to (1, 5), the box's far corner.
TEST(DXFImportBlocks, BlocksThatInsertThemselvesAreRefused)
{
    TImport import(Dxf({"0", "SECTION", "2", "BLOCKS",
                        "0", "BLOCK", "2", "SELF", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0",
                        "INSERT", "2", "SELF", "10", "1", "20", "0", "0", "ENDBLK",
                        "0", "BLOCK", "2", "PING", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0",
                        "INSERT", "2", "PONG", "10", "0", "20", "5", "0", "ENDBLK",
                        "0", "BLOCK", "2", "PONG", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0",
                        "INSERT", "2", "PING", "10", "0", "20", "5", "0", "ENDBLK", "0", "ENDSEC"}) +
                   EntitiesFile({"0", "INSERT", "2", "SELF", "0", "INSERT", "2", "PING"}));
    import.Read();
    EXPECT_EQ(import.Document.FindSourceBlock("SELF").Objects().Count(), 1);
    EXPECT_EQ(import.Document.FindSourceBlock("PING").Objects().Count(), 2);
    EXPECT_EQ(import.Document.FindSourceBlock("PONG").Objects().Count(), 1);
    // PING keeps its insert of PONG: the reference spans both lines.
    EXPECT_POINT_NEAR(import.Object<TBlock2D>(1).Box().SecondEdge, 1, 5, 1e-12);
    // The refused inserts leave the import incomplete.
    EXPECT_TRUE(import->Incomplete());
    EXPECT_EQ(import->Skipped(), Skips({{"INSERT", 2}}));
}

TEST(DXFImportSkips, CountedByTypeAlsoInsideUsedBlocks)
{
    // USED holds a HATCH and a line, UNUSED an MTEXT and a line. The entities are two MTEXTs, a
    // HATCH, a DIMENSION, an insert of USED, a line and a closing SEQEND.
    TImport import(Dxf({"0", "SECTION", "2", "BLOCKS",
                        "0", "BLOCK", "2", "USED", "0", "HATCH", "0", "LINE", "10", "0", "20", "0", "11", "1", "21",
                        "0", "0", "ENDBLK",
                        "0", "BLOCK", "2", "UNUSED", "0", "MTEXT", "0", "LINE", "10", "0", "20", "0", "11", "1",
                        "21", "0", "0", "ENDBLK", "0", "ENDSEC"}) +
                   EntitiesFile({"0", "MTEXT", "1", "note", "0", "MTEXT", "0", "HATCH", "0", "DIMENSION", "0",
                                 "INSERT", "2", "USED", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0",
                                 "SEQEND"}));
    import.Read();
    // Only the insert and the line come in.
    EXPECT_EQ(import.Objects().size(), 2u);
    EXPECT_TRUE(import->Incomplete());
    // HATCH counts 2: the one among the entities and the one inside USED. The MTEXT inside UNUSED,
    // which no insert uses, is not counted, so MTEXT stays at the two entities.
    EXPECT_EQ(import->Skipped(), Skips({{"MTEXT", 2}, {"HATCH", 2}, {"DIMENSION", 1}}));
    // These skips add no note, and the closing SEQEND does no damage.
    EXPECT_TRUE(import->SkipNotes().empty());
    EXPECT_TRUE(import->Damage().empty());
}

// Between the block definitions stand only their ends: an entity there is
// left out and counted as any skipped one. What anonymous blocks and
// external references hold is passed over silently: the entity that uses
// them is read or counted where it stands.
TEST(DXFImportSkips, EntitiesBetweenBlocksAreCounted)
{
    // USED is followed by a stray line, an MTEXT and a SEQEND outside any block. *D1 is anonymous
    // (flag 1), and XREF carries flag 4 and a file name.
    const std::string blocks =
        Dxf({"0", "SECTION", "2", "BLOCKS",
             "0", "BLOCK", "2", "USED", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "ENDBLK",
             "0", "LINE", "10", "5", "20", "5", "11", "6", "21", "5", "0", "MTEXT", "1", "stray", "0", "SEQEND",
             "0", "BLOCK", "2", "*D1", "70", "1", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0",
             "MTEXT", "0", "ENDBLK",
             "0", "BLOCK", "2", "XREF", "70", "4", "1", "other.dxf", "0", "HATCH", "0", "ENDBLK", "0", "ENDSEC"});
    const std::string entities = EntitiesFile({"0", "INSERT", "2", "USED", "0", "DIMENSION", "2", "*D1"});
    TImport import(blocks + entities);
    import.Read();
    EXPECT_EQ(import.Objects().size(), 1u);
    // Only USED is stored as a block.
    EXPECT_EQ(import.Document.SourceBlocksCount(), 1);
    // The stray line and MTEXT count once each, and the DIMENSION once. The contents of *D1 and
    // XREF, and the stray SEQEND, add nothing.
    EXPECT_EQ(import->Skipped(), Skips({{"LINE", 1}, {"MTEXT", 1}, {"DIMENSION", 1}}));
    EXPECT_TRUE(import->Damage().empty());

    // The road of the entities alone reads the blocks of a file that
    // starts with them, and counts alike; a first section of another kind
    // is walked there by design, and nothing in it counts twice.
    TImport container(blocks + entities);
    ASSERT_NE(container->ReadAsContainer(), nullptr);
    // Read as a container, the same text counts the same skips plus the insert of USED; as in the
    // container test below, inserts are skipped that way.
    EXPECT_EQ(container->Skipped(), Skips({{"LINE", 1}, {"MTEXT", 1}, {"INSERT", 1}, {"DIMENSION", 1}}));
    // A file whose first section is ENTITIES reads whole this way: one line, nothing skipped.
    TImport entitiesFirst(EntitiesFile({"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0"}));
    const std::unique_ptr<TContainer2D> read = entitiesFirst->ReadAsContainer();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Objects().Count(), 1);
    EXPECT_FALSE(entitiesFirst->Incomplete());
}

TEST(DXFImportDamage, ErrorsEndTheReadingAndKeepWhatWasRead)
{
    // In each case damage stops the reading after one object, which must stay. The message names
    // the fault and, where it has one, the line.
    const struct {
        const char* Name;
        std::string Text;
        std::string Damage;
        size_t Objects;
    } cases[] = {
        {"code line that is not a number",
         EntitiesFile({"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "LINE", "x1", "5"}),
         "Invalid DXF group code \"x1\" in line 17.", 1},
        {"polyline without SEQEND",
         EntitiesFile({"0", "POINT", "10", "0", "20", "0", "0", "POLYLINE", "70", "0", "0", "VERTEX", "10", "0",
                       "20", "0", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0"}),
         "Invalid DXF file.", 1},
        {"over-long line", EntitiesFile({"0", "POINT", "10", "0", "20", "0", "0", "TEXT", "1",
                                         std::string(MaxDXFLineLength + 1, 'x')}),
         "DXF line 14 is longer than 65536 characters.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImport import(c.Text);
        // The recording tree shows how the document updates its geometry tree during a reading
        // that stops early.
        TRecordingGeoTree tree;
        import.Document.SetTreeGeo(&tree);
        import.Read();
        EXPECT_TRUE(import->Incomplete());
        EXPECT_EQ(import->Damage(), c.Damage);
        EXPECT_EQ(import.Objects().size(), c.Objects);
        EXPECT_EQ(tree.UpdateDepth, 0); // the tree updates again
        // One tree event per object kept, none for the unfinished entity.
        EXPECT_EQ(tree.Events.size(), c.Objects);
    }
}

TEST(DXFImportDamage, EveryCutOfAFileEndsTheReading)
{
    // The uncut file must read whole and give six objects: the line, the two polylines, the
    // spline, the insert of OUTER and the arc.
    TImport whole(FullFile);
    whole.Read();
    ASSERT_FALSE(whole->Incomplete()) << whole->Damage();
    const size_t all = whole.Objects().size();
    ASSERT_EQ(all, 6u);
    size_t incomplete = 0;
    // Every prefix is read, from the empty text up to all but the last character.
    for (size_t length = 0; length < FullFile.size(); ++length) {
        TImport cut(FullFile.substr(0, length));
        cut.Read();
        SCOPED_TRACE(length);
        // A cut file is read in part, unless only the end of its last line
        // went: then it is read whole.
        if (cut->Incomplete()) {
            ++incomplete;
        } else {
            ASSERT_EQ(cut.Objects().size(), all);
            // Only the cut of the last character, length size - 1, may still read whole.
            ASSERT_GE(length, FullFile.size() - 1);
        }
        ASSERT_LE(cut.Objects().size(), all);
    }
    // size - 1 incomplete cuts out of size cuts means exactly one cut reads whole, the one
    // dropping only the last character; even the empty text is incomplete.
    EXPECT_EQ(incomplete, FullFile.size() - 1);
}

// One letter of any section's "SECTION" changed: the section's content
// then stands outside every section, which is damage, never an empty or
// missing section read as whole.
TEST(DXFImportDamage, ADamagedSectionHeadIsNeverReadAsWhole)
{
    // Each search finds the newline before a SECTION line, whose seven letters sit at at + 1 to at
    // + 7. The next search starts one past it.
    size_t heads = 0;
    for (size_t at = FullFile.find("\nSECTION\n"); at != std::string::npos;
         at = FullFile.find("\nSECTION\n", at + 1), ++heads) {
        // Each of the seven letters is replaced by x in turn, giving one damaged copy per letter.
        for (size_t letter = 1; letter <= 7; ++letter) {
            std::string damaged = FullFile;
            damaged[at + letter] = 'x';
            SCOPED_TRACE(damaged.substr(at + 1, 7) + " at " + std::to_string(at));
            TImport import(damaged);
            import.Read();
            EXPECT_TRUE(import->Incomplete());
            EXPECT_LE(import.Objects().size(), 6u);
        }
    }
    // FullFile has four sections: HEADER, TABLES, BLOCKS and ENTITIES.
    EXPECT_EQ(heads, 4u);
}

TEST(DXFImportPlacement, ScaleThenOffset)
{
    // The point (1, 1) scaled by (2, 3) is (2, 3), then offset by (10, 20) it is (12, 23).
    // Offsetting first would give (22, 63).
    TImport import(EntitiesFile({"0", "POINT", "10", "1", "20", "1"}));
    import->ScaleX = 2;
    import->ScaleY = 3;
    import->OffsetX = 10;
    import->OffsetY = 20;
    import.Read();
    EXPECT_POINT_NEAR(DrawnPoint(import.Object<TPunto2D>(0), 0), 12, 23, 1e-12);
}

TEST(DXFImportContainer, ReadsOnlyTheEntitiesIntoOneContainer)
{
    TImport import(Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "POINT", "10", "0", "20", "0",
                        "0", "ENDBLK", "0", "ENDSEC"}) +
                   EntitiesFile({"0", "LINE", "10", "1", "20", "0", "11", "2", "21", "0", "0", "INSERT", "2", "B",
                                 "0", "CIRCLE", "10", "0", "20", "0", "40", "1"}));
    import->ContainerScale = 2;
    import->OffsetX = 1;
    import->OffsetY = 1;
    // ReadAsContainer reads the blocks into the document but the entities only into the returned
    // container, so the document's own object list stays empty.
    const std::unique_ptr<TContainer2D> container = import->ReadAsContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(import.Document.SourceBlocksCount(), 1); // the file starts with its blocks
    EXPECT_EQ(import.Document.ObjectsCount(), 0);
    ASSERT_EQ(container->Objects().Count(), 2);
    TGraphicObjIterator it = container->Objects().GetIterator();
    auto* line = dynamic_cast<TLine2D*>(it.First());
    ASSERT_NE(line, nullptr);
    // IDs count from 0 within the container.
    EXPECT_EQ(line->ID(), 0);
    EXPECT_EQ(it.Next()->ID(), 1);
    // Worked: the line (1, 0)-(2, 0) times ContainerScale 2 is (2, 0)-(4, 0), and adding the
    // offset (1, 1) gives (3, 1)-(5, 1).
    EXPECT_POINT_NEAR(DrawnPoint(*line, 0), 3, 1, 1e-12);
    EXPECT_POINT_NEAR(DrawnPoint(*line, 1), 5, 1, 1e-12);
    EXPECT_TRUE(import->Incomplete()); // the insert was skipped
    EXPECT_EQ(import->Skipped(), Skips({{"INSERT", 1}}));
}

TEST(DXFImportReach, WhatReachesBeyondTheDrawingsLimitIsLeftOutInEitherUnit)
{
    // Each file holds entities a little within or beyond the drawing's limit,
    // by their own numbers, through the inserts that place them, or through
    // numbers that overflow; the far ones are left out and counted, the rest
    // come in where the file puts them.
    const auto n = [](double v) {
        // to_chars writes the shortest text that reads back as the same double, so values such as
        // 1.001 times the limit reach the import exactly. 32 characters hold any such text.
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
    };
    const auto line = [&](double x1, double x2) {
        return Dxf({"0", "LINE", "10", n(x1), "20", "0", "11", n(x2), "21", "0"});
    };
    // Groups 41 and 42 scale X and Y alike.
    const auto insert = [&](const std::string& name, double x, double scale) {
        return Dxf({"0", "INSERT", "2", name, "10", n(x), "20", "0", "41", n(scale), "42", n(scale)});
    };
    const auto file = [](const std::string& blocks, const std::string& entities) {
        return Dxf({"0", "SECTION", "2", "BLOCKS"}) + blocks + Dxf({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"}) +
               entities + Dxf({"0", "ENDSEC", "0", "EOF"});
    };
    const auto block = [](const std::string& name, const std::string& body) {
        // Every block has its base at (0, 0), so an insert places it by its own point and scale
        // alone.
        return Dxf({"0", "BLOCK", "2", name, "70", "0", "10", "0", "20", "0"}) + body + Dxf({"0", "ENDBLK"});
    };
    // A line from 0 to 1 that always comes in, so a case whose far entity is left out still reads
    // one object.
    const std::string near = line(0, 1);
    TVectFont font;
    TAppConfig config("");
    for (const bool millimetres : {true, false}) {
        config.SetUnit(millimetres);
        // In inches the limit is the millimetre limit divided by 25.4, the same length in the
        // other unit.
        const double limit = millimetres ? kDrawingLimitMm : kDrawingLimitMm / 25.4;
        const std::string small = block("B", line(0, 1));
        // Worked: a circle centred at 0.99 limit with radius 0.02 reaches 1.01 limit and is left
        // out, one at 0.98 with 0.019 reaches 0.999. An insert at 0.999 limit - 1 of a line of
        // length 1 reaches 0.999 limit. OUTER scales B to 1.001 limit; halved, that is 0.5005.
        // HUGE at scale 1e-299 turns its line end 1e300 into 10.
        const struct {
            const char* Name;
            std::string Text;
            int Added;
            std::vector<TDXFSkip> Skipped;
            double Reach; // the farthest coordinate of what came in
        } cases[] = {
            {"a line just within on both sides", file("", line(-0.999 * limit, 0.999 * limit)), 1, {}, 0.999 * limit},
            {"a line just beyond", file("", line(0, 1.001 * limit) + near), 1, {{"LINE", 1}}, 1},
            {"a line at 1e308", file("", line(1e308, 1e308) + near), 1, {{"LINE", 1}}, 1},
            {"a circle whose rim reaches beyond, one whose rim stays within",
             file("", Dxf({"0", "CIRCLE", "10", n(0.99 * limit), "20", "0", "40", n(0.02 * limit), "0", "CIRCLE", "10",
                           n(0.98 * limit), "20", "0", "40", n(0.019 * limit)})),
             1, {{"CIRCLE", 1}}, 0.999 * limit},
            {"a circle of radius 1e300", file("", Dxf({"0", "CIRCLE", "10", "0", "20", "0", "40", "1e300"}) + near), 1,
             {{"CIRCLE", 1}}, 1},
            {"two halves of a circle that reaches beyond: the near half comes in",
             file("", Dxf({"0", "ARC", "10", n(0.99 * limit), "20", "0", "40", n(0.02 * limit), "50", "90", "51", "270",
                           "0", "ARC", "10", n(0.99 * limit), "20", "0", "40", n(0.02 * limit), "50", "270", "51",
                           "90"})),
             1, {{"ARC", 1}}, 0.99 * limit},
            {"an ellipse whose major axis reaches beyond",
             file("", Dxf({"0", "ELLIPSE", "10", "0", "20", "0", "11", n(1.001 * limit), "21", "0", "40", "0.5"}) +
                          near),
             1, {{"ELLIPSE", 1}}, 1},
            {"a light-weight polyline with one far vertex",
             file("", Dxf({"0", "LWPOLYLINE", "90", "3", "10", "0", "20", "0", "10", "10", "20", "0", "42", "0.5",
                           "10", "10", "20", n(-1.001 * limit)}) +
                          near),
             1, {{"LWPOLYLINE", 1}}, 1},
            {"a spline with one far control point",
             file("", Dxf({"0", "SPLINE", "71", "3", "72", "8", "73", "4", "40", "0", "40", "0", "40", "0", "40", "0",
                           "40", "1", "40", "1", "40", "1", "40", "1", "10", "0", "20", "0", "10", "1", "20", "1",
                           "10", "2", "20", "0", "10", "3", "20", n(1.001 * limit)}) +
                          near),
             1, {{"SPLINE", 1}}, 1},
            {"a text of a far height", file("", Dxf({"0", "TEXT", "10", "0", "20", "0", "40", "1e300", "1", "x"}) + near),
             1, {{"TEXT", 1}}, 1},
            {"inserts of a small block: scaled beyond, moved beyond, moved just within",
             file(small, insert("B", 0, 1e300) + insert("B", 1.001 * limit, 1) + insert("B", 0.999 * limit - 1, 1)), 1,
             {{"INSERT", 2}}, 0.999 * limit},
            {"a nested insert takes the small block beyond; halved, it comes within",
             file(small + block("OUTER", insert("B", 0, 1.001 * limit)),
                  insert("OUTER", 0, 1) + insert("OUTER", 0, 0.5) + insert("B", 0, 1)),
             2, {{"INSERT", 1}}, 0.5005 * limit},
            {"a turned insert overflows; scaled down, the same block comes within",
             file(block("HUGE", Dxf({"0", "LINE", "10", "0", "20", "0", "11", "1e300", "21", "1e300"})),
                  Dxf({"0", "INSERT", "2", "HUGE", "41", "1e300", "42", "1e300", "50", "45"}) +
                      insert("HUGE", 0, 1e-299)),
             1, {{"INSERT", 1}}, 10},
            {"a block's circle whose rim overflows is left out of the block",
             file(block("C", Dxf({"0", "CIRCLE", "10", "1e308", "20", "0", "40", "1e308"}) + line(0, 1)),
                  insert("C", 0, 1)),
             1, {{"CIRCLE", 1}}, 1},
        };
        // Every case is read twice, with polylines as plain objects and as containers, and must
        // give the same results.
        for (const bool containers : {false, true})
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(millimetres ? "mm, " : "inch, ") + (containers ? "containers, " : "") +
                             c.Name);
                TImport import(c.Text);
                import->SetTextFont(&font);
                import->PolylinesAsContainers = containers;
                import.Read();
                // Leaving an entity out is no damage.
                EXPECT_TRUE(import->Damage().empty()) << import->Damage();
                EXPECT_EQ(import.Objects().size(), static_cast<size_t>(c.Added));
                EXPECT_EQ(import->Skipped(), c.Skipped);
                // The import is incomplete exactly when something was left out.
                EXPECT_EQ(import->Incomplete(), !c.Skipped.empty());
                if (!c.Skipped.empty())
                    EXPECT_EQ(import->SkipNotes(), std::vector<std::string>{std::string(DXFBeyondLimitMessage)});
                double reach = 0;
                for (const TObject2D* object : import.Objects()) {
                    const TRect2D box = object->Box();
                    for (const double v : {box.FirstEdge.X, box.FirstEdge.Y, box.SecondEdge.X, box.SecondEdge.Y})
                        reach = std::max(reach, std::isnan(v) ? HUGE_VAL : std::fabs(v));
                }
                EXPECT_LE(reach, limit);
                // The tolerance scales with the limit because the expected reaches are fractions
                // of it.
                EXPECT_NEAR(reach, c.Reach, 1e-9 * limit);
            }

        // What is left out is not among the entities read; the road of the
        // entities alone leaves it out alike.
        TImport lines(file("", line(0, 1.001 * limit) + near));
        lines.Read();
        EXPECT_EQ(lines->Counters().Lines, 1u);
        // Read as a container, it likewise keeps only the near line and counts the far one as
        // skipped.
        TImport container(file("", line(0, 1.001 * limit) + near));
        const std::unique_ptr<TContainer2D> read = container->ReadAsContainer();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Objects().Count(), 1);
        EXPECT_EQ(container->Skipped(), Skips({{"LINE", 1}}));
    }
}

}  // namespace dxf2_d_import_test
