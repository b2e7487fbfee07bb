/*
 * Tests the DXF import from start to finish. ImportDXFFile reads files into a document, and
 * TImport or TDXF2DImport reads text from memory, either into the model (Read) or into a detached
 * container (ReadAsContainer). The tests check object counts, drawn geometry, layer colours and
 * the exact report texts. The helpers at the top read the DXF text themselves: they count
 * entities, split the text into pairs, and find a section whose ENDSEC is missing, so the results
 * can be compared with what the importer says. The fixture loads the English language file first,
 * because every expected report is built from LangText or written out in English. Most tests end
 * by checking that the notifier recorded nothing, so an import never shows a message itself.
 */
#include "io/dxf/DXFImportFile.h"

#include "core/settings/AppConfig.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Block2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/EntityRegistration.h"
#include "core/entities/JustifiedVectText2D.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/entities/Line2D.h"
#include "core/entities/Polyline2D.h"
#include "core/entities/QVBSpline2D.h"
#include "core/entities/VectFont.h"
#include "core/file/Stream.h"
#include "io/dxf/DXF2DImport.h"
#include "platform/IniFile.h"
#include "tests/io/DXFImportTestSupport.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RecordingView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

namespace dxf_import_file_test {

using namespace kbtest;

namespace {

// Sample folders installed from outside the repository; each test that needs them skips when they
// are absent, so the suite still passes on a bare machine.
const std::string OpenScadFolder = "/usr/share/openscad/testdata/dxf";
const std::string LibrecadLibrary = "/usr/share/librecad/library";
// KB_FIXTURES_DIR comes from the build; the trailing slash lets a bare file name be appended
// directly.
const std::string Fixtures = KB_FIXTURES_DIR "/dxf/";

// The number of entities in the ENTITIES section, counted line by line
// apart from the code under test.
size_t EntitiesIn(const std::string& fileName)
{
    // The text is read two lines at a time, code then value; a trailing odd line is dropped
    // because both getline calls must succeed.
    std::istringstream in(ReadFileText(fileName));
    std::string code;
    std::string value;
    std::string previous;
    bool inside = false;
    size_t count = 0;
    // Trimming also strips carriage returns, so files with CRLF line ends compare the same; an
    // all-blank line becomes empty, since erase(0, npos) clears it and npos + 1 wraps to 0.
    const auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\r"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        code = trim(code);
        value = trim(value);
        // ENTITIES only opens the count when the last 0 pair was SECTION, so a "2 ENTITIES" pair
        // anywhere else starts nothing.
        if (code == "2" && value == "ENTITIES" && previous == "SECTION")
            inside = true;
        else if (code == "0" && value == "ENDSEC")
            inside = false;
        else if (code == "0" && inside)
            ++count;
        // Only 0 pairs update previous, so it holds the last record name seen, which is what the
        // ENTITIES check above needs.
        if (code == "0")
            previous = value;
    }
    return count;
}

// The pairs of a DXF text as the test reads them: trimmed code and value,
// the byte range of the two lines, and the line of the code.
struct TTextPair {
    std::string Code;
    std::string Value;
    size_t Begin = 0;
    size_t End = 0;
    int64_t Line = 0;
};

std::vector<TTextPair> PairsOf(const std::string& text)
{
    const auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\r"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    std::vector<TTextPair> pairs;
    size_t at = 0;
    int64_t line = 1;
    while (at < text.size()) {
        // A code line with no newline after it has no value line, so it is not made into a pair.
        const size_t codeEnd = text.find('\n', at);
        if (codeEnd == std::string::npos)
            break;
        // When the last value has no newline, find returns npos and the min clamps valueEnd to the
        // last index, so End never passes the text's size.
        const size_t valueEnd = std::min(text.find('\n', codeEnd + 1), text.size() - 1);
        pairs.push_back({trim(text.substr(at, codeEnd - at)), trim(text.substr(codeEnd + 1, valueEnd - codeEnd - 1)),
                         at, valueEnd + 1, line});
        at = valueEnd + 1;
        // Each pair takes two lines, so the next code line is two further on.
        line += 2;
    }
    return pairs;
}

// The first section of the text left without its 0 ENDSEC: its name, the
// line of its head, and the line of the head that follows inside it (0 when
// the text ends inside it). Empty when every section ends.
struct TUnended {
    std::string Name;
    int64_t Line = 0;
    int64_t Next = 0;
};

std::optional<TUnended> FirstUnendedSection(const std::vector<TTextPair>& pairs)
{
    std::optional<TUnended> open;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].Code == "0" && pairs[i].Value == "SECTION" && i + 1 < pairs.size()) {
            if (open)
                return TUnended{open->Name, open->Line, pairs[i].Line};
            open = TUnended{pairs[i + 1].Value, pairs[i].Line, 0};
        } else if (pairs[i].Code == "0" && pairs[i].Value == "ENDSEC") {
            open.reset();
        }
    }
    return open;
}

// The drawing as a document file writes it: layers, blocks and objects.
std::vector<uint8_t> DrawingBytes(TQV_01Cmp2D& document)
{
    TMemoryStream stream;
    document.SaveToStream(stream);
    return stream.Data();
}

// Each test gets a fresh fixture, so Document starts empty, and Notifier collects any messages the
// import would show to the user.
struct DXFImportFile : ::testing::Test {
    TRecordingNotifier Notifier;
    TAppConfig Settings{""};
    TQV_01Cmp2D Document;

    void SetUp() override
    {
        // Reports are compared against English texts, so the language has to be set before any
        // import builds one.
        SetLanguageIni(ReadLanguageFile(KB_DATA_SOURCE_DIR "/languages/english.lng"));
    }
    // Clears the language so later tests do not inherit it.
    void TearDown() override { SetLanguageIni(nullptr); }

    // Returns the document's objects in iterator order, which the tests index by position; an
    // object that is not a TObject2D comes back as null.
    std::vector<TObject2D*> Objects()
    {
        std::vector<TObject2D*> objects;
        TGraphicObjIterator it = Document.ObjectsIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next())
            objects.push_back(dynamic_cast<TObject2D*>(object));
        return objects;
    }
};

} // namespace

// Every sample in the folder must load without damage or skips, and with exactly as many objects
// as the file has entities.
TEST_F(DXFImportFile, EveryOpenScadSampleReadsWhole)
{
    if (!std::filesystem::is_directory(OpenScadFolder))
        GTEST_SKIP() << "openscad-testing-data is not installed";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OpenScadFolder)) {
        if (entry.path().extension() != ".dxf")
            continue;
        const std::string name = entry.path().string();
        SCOPED_TRACE(name);
        ++files;
        // The document is emptied for each sample, so the counts and bounds below belong to that
        // file alone.
        Document.DeleteAllObjects();
        const TDXFImportResult result = ImportDXFFile(Document, name, Settings);
        ASSERT_EQ(result.FileKind, OpenedFileKindDxf);
        EXPECT_FALSE(result.Importer->Incomplete()) << result.Report;
        EXPECT_EQ(result.Report, "");
        // The independent count counts every 0 pair inside ENTITIES, so each sample has to give
        // exactly one object per such record.
        EXPECT_EQ(static_cast<size_t>(Document.ObjectsCount()), EntitiesIn(name));
        // Every object was measured as it was added: the open's panel takes
        // the boxes as they stand, and they are those measured anew.
        const TDrawingExtent kept = Document.GetDrawingExtent(TQV_01Cmp2D::TBoxes::Kept);
        const TDrawingExtent measured = Document.GetDrawingExtent(TQV_01Cmp2D::TBoxes::Recomputed);
        // Either both extents are empty or both hold boxes; the comparison below is exact, with no
        // tolerance.
        ASSERT_EQ(kept.Bounds.has_value(), measured.Bounds.has_value());
        if (kept.Bounds) {
            EXPECT_EQ(kept.Bounds->FirstEdge.X, measured.Bounds->FirstEdge.X);
            EXPECT_EQ(kept.Bounds->FirstEdge.Y, measured.Bounds->FirstEdge.Y);
            EXPECT_EQ(kept.Bounds->SecondEdge.X, measured.Bounds->SecondEdge.X);
            EXPECT_EQ(kept.Bounds->SecondEdge.Y, measured.Bounds->SecondEdge.Y);
        }
        // Whatever was drawn lies inside the extents the file states (but
        // for the one sample whose header was written by hand).
        if (result.Importer->HasExtents() && Document.ObjectsCount() > 0 &&
            entry.path().filename() != "nothing-decimal-comma-separated.dxf") {
            // Dereferencing is safe here only because ObjectsCount() > 0 is part of the condition
            // above.
            const TRect2D bounds = *Document.GetDrawingBounds();
            const TRect2D extents = result.Importer->Extents();
            // The slack grows with the stated width: a width of 100 gives 1e-6 × 101 = 1.01e-4 on
            // each side.
            const double slack = 1e-6 * (1 + extents.SecondEdge.X - extents.FirstEdge.X);
            EXPECT_GE(bounds.FirstEdge.X, extents.FirstEdge.X - slack);
            EXPECT_GE(bounds.FirstEdge.Y, extents.FirstEdge.Y - slack);
            EXPECT_LE(bounds.SecondEdge.X, extents.SecondEdge.X + slack);
            EXPECT_LE(bounds.SecondEdge.Y, extents.SecondEdge.Y + slack);
        }
    }
    // At least 30 files must have been read, so a folder with few or no samples cannot pass by
    // reading almost nothing.
    EXPECT_GE(files, 30u);
    EXPECT_TRUE(Notifier.Messages().empty());
}

// Drawings of librecad-data whose header ends right after its first
// variables, the rest of them following outside any section: nothing
// drawable stands there, so they are not damaged, and read silently but
// for the entity kinds the import does not draw (a3.dxf has hatches and
// multi-line texts).
TEST_F(DXFImportFile, HeaderVariablesAfterAnEarlyHeaderEndLeaveTheLibraryDrawingsWhole)
{
    if (!std::filesystem::is_directory(LibrecadLibrary))
        GTEST_SKIP() << "librecad-data is not installed";
    for (const char* file :
         {"misc/a3.dxf", "misc/t-part.dxf", "misc/tux.dxf", "misc/screw.dxf", "templates/empty.dxf"}) {
        const std::string name = LibrecadLibrary + "/" + file;
        SCOPED_TRACE(name);
        // An ASSERT inside the loop ends the whole test, so a missing library file stops the later
        // files from being checked.
        ASSERT_TRUE(std::filesystem::exists(name));
        Document.DeleteAllObjects();
        const TDXFImportResult result = ImportDXFFile(Document, name, Settings);
        ASSERT_EQ(result.FileKind, OpenedFileKindDxf);
        // Damage must be empty for every file; Incomplete and Report are only checked when nothing
        // was skipped, because skipped kinds make the report non-empty.
        EXPECT_EQ(result.Importer->Damage(), "");
        if (result.Importer->Skipped().empty()) {
            EXPECT_FALSE(result.Importer->Incomplete());
            EXPECT_EQ(result.Report, "");
        }
    }
    EXPECT_TRUE(Notifier.Messages().empty());
}

// A file with every section a DXF file may hold. Each of the six sections
// most files have, its name damaged in turn, is passed over unread and the
// load says so, with where the section starts and how much it held; the
// sections passed over by design never make the load partial.
TEST_F(DXFImportFile, ASectionOfADamagedNameMakesTheLoadPartial)
{
    // Eight sections in order: the six most files have, then THUMBNAILIMAGE and ACDSDATA. The
    // entities are one LINE on layer A and one INSERT of block B.
    const std::string whole =
        Dxf({"999", "written by hand", "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC",
             "0", "SECTION", "2", "CLASSES", "0", "CLASS", "1", "ACDBDICTIONARYWDFLT", "0", "ENDSEC",
             "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "A", "62", "1", "0",
             "ENDTAB", "0", "ENDSEC",
             "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "10", "0", "20", "0", "0", "POINT", "10", "0",
             "20", "0", "0", "ENDBLK", "0", "ENDSEC",
             "0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "A", "10", "0", "20", "0", "11", "1", "21", "0",
             "0", "INSERT", "2", "B", "10", "5", "20", "5", "0", "ENDSEC",
             "0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY", "5", "C", "0", "ENDSEC",
             "0", "SECTION", "2", "THUMBNAILIMAGE", "90", "2", "310", "00FF", "0", "ENDSEC",
             "0", "SECTION", "2", "ACDSDATA", "0", "ACDSSCHEMA", "90", "0", "0", "ENDSEC", "0", "EOF"});
    {
        // Read into the model, the whole file gives two objects and an empty report, so every
        // damage found below comes from the changed name alone.
        TImport import(whole);
        import.Read();
        EXPECT_EQ(DXFImportReport(*import), "");
        EXPECT_EQ(import.Objects().size(), 2u);
        // A second importer on the same text takes the container road, which leaves the INSERT out
        // and says so in its report.
        TImport entities(whole);
        const std::unique_ptr<TContainer2D> container = entities->ReadAsContainer();
        ASSERT_NE(container, nullptr);
        // That road reads no inserts, and says so.
        EXPECT_EQ(DXFImportReport(*entities), LangFormat(LangText(LangKeys::String::DxfPartlyRead), {"1 INSERT"}));
    }
    // Only the six common sections are damaged; THUMBNAILIMAGE and ACDSDATA stay intact, and the
    // read of the whole file above shows they cause no partial load.
    for (const char* name : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}) {
        SCOPED_TRACE(name);
        // The name's last letter made an X, as a damaged byte would.
        const std::string head = "SECTION\n2\n" + std::string(name) + "\n";
        const size_t at = whole.find(head);
        ASSERT_NE(at, std::string::npos);
        std::string damaged = whole;
        // head.size() - 1 is the newline after the name, so head.size() - 2 is its last letter:
        // HEADER becomes HEADEX, for example.
        damaged[at + head.size() - 2] = 'X';
        // Where its 0 "SECTION" pair stands, and its pairs up to ENDSEC.
        const int64_t line = std::count(whole.begin(), whole.begin() + at, '\n');
        // This finds the ENDSEC of this section; `end` points at its 0 code, just after the
        // newline of the value before it.
        const size_t end = whole.find("0\nENDSEC\n", at);
        // Newlines between the head and ENDSEC, halved, give the pair count. For CLASSES,
        // "0\nCLASS\n1\nACDBDICTIONARYWDFLT\n" has 4 newlines, which makes 2 pairs.
        const int64_t pairs = std::count(whole.begin() + at + head.size(), whole.begin() + end, '\n') / 2;
        TImport import(damaged);
        import.Read();
        EXPECT_TRUE(import->Incomplete());
        std::string damagedName = name;
        damagedName.back() = 'X';
        // Its first line; what a lost section costs besides (an insert of
        // a block never read) may follow.
        const std::string expected =
            LangFormat(LangText(LangKeys::String::DxfDamaged),
                       {LangFormat(LangText(LangKeys::String::DxfUnknownSection),
                                   {damagedName, std::to_string(line), std::to_string(pairs)})});
        const std::string report = DXFImportReport(*import);
        // Only the first report line is compared, since a lost BLOCKS section adds a line about
        // the insert whose block was never read.
        EXPECT_EQ(report.substr(0, report.find("\r\n")), expected);
        // The same on the road that reads the entities alone.
        TImport entities(damaged);
        (void)entities->ReadAsContainer();
        EXPECT_TRUE(entities->Incomplete());
    }
}

// Each section's 0 ENDSEC removed in turn from the drawings of these tests:
// the next 0 SECTION ends the section (sections never nest) and what
// follows reads as in the whole file, on both roads, while the load says
// which section lacks its end and where it starts; one whose end the file
// reaches ends the reading there, and says so too.
TEST_F(DXFImportFile, ASectionWithoutItsEndIsEndedByTheNextAndTheLoadSaysWhich)
{
    std::vector<std::string> files;
    for (const char* name : {"ellipse-rotated.dxf", "extrusion-down.dxf", "insert-rotated.dxf", "release12.dxf",
                             "spline.dxf"})
        files.push_back(Fixtures + name);
    // Installed sample folders add their files when present; the fixtures alone still run every
    // branch below.
    for (const std::string& folder : {OpenScadFolder, LibrecadLibrary + "/misc", LibrecadLibrary + "/templates"})
        if (std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().extension() == ".dxf")
                    files.push_back(entry.path().string());
    // Directory order is not fixed, so sorting keeps the run and its traces the same from one
    // machine to another.
    std::sort(files.begin(), files.end());
    RegisterEntityClasses(); // for DrawingBytes
    TTempDir dir;
    const std::string damagedFile = dir.File("damaged.dxf");
    size_t removed = 0;
    std::set<std::string> sectionsSeen;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string whole = ReadFileText(file);
        const std::vector<TTextPair> pairs = PairsOf(whole);
        // The file must end all of its sections, otherwise the damage found after a removal could
        // already be in the file.
        ASSERT_FALSE(FirstUnendedSection(pairs)) << "the file itself lacks a section end";
        TQV_01Cmp2D wholeDocument;
        const TDXFImportResult wholeResult = ImportDXFFile(wholeDocument, file, Settings);
        ASSERT_EQ(wholeResult.FileKind, OpenedFileKindDxf);
        ASSERT_EQ(wholeResult.Importer->Damage(), "");
        // The whole file's saved drawing, skips and container count are the baselines that every
        // damaged copy must match.
        const std::vector<uint8_t> wholeDrawing = DrawingBytes(wholeDocument);
        const std::vector<TDXFSkip> wholeSkips = wholeResult.Importer->Skipped();
        TQV_01Cmp2D wholeScratch;
        const auto wholeImport = TDXF2DImport::FromMemory(whole, &wholeScratch);
        const std::unique_ptr<TContainer2D> wholeContainer = wholeImport->ReadAsContainer();
        ASSERT_NE(wholeContainer, nullptr);

        // Every 0 ENDSEC that ends a section (not a stray one after it).
        bool inSection = false;
        // inSection makes sure only an ENDSEC that closes an open section is removed; a second
        // ENDSEC right after it is never chosen.
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i].Code == "0" && pairs[i].Value == "SECTION")
                inSection = true;
            if (!(pairs[i].Code == "0" && pairs[i].Value == "ENDSEC" && inSection))
                continue;
            inSection = false;
            // Cutting the pair's byte range removes both lines at once, so every line after the
            // cut moves up by two.
            const std::string damaged = whole.substr(0, pairs[i].Begin) + whole.substr(pairs[i].End);
            const std::optional<TUnended> unended = FirstUnendedSection(PairsOf(damaged));
            // A stray 0 ENDSEC after the section may end it instead.
            if (!unended)
                continue;
            SCOPED_TRACE(unended->Name + " from line " + std::to_string(unended->Line));
            ++removed;
            sectionsSeen.insert(unended->Name);
            // When a later head exists (Next > 0), the report names both lines; otherwise the text
            // ends inside the section and the truncation text is expected. The same reason is also
            // what Damage() returns, without the wrapper.
            const std::string reason =
                unended->Next > 0 ? LangFormat(LangText(LangKeys::String::DxfSectionUnended),
                                               {unended->Name, std::to_string(unended->Line),
                                                std::to_string(unended->Next)})
                                  : LangFormat(LangText(LangKeys::String::DxfTruncated), {unended->Name});
            const std::string expected = LangFormat(LangText(LangKeys::String::DxfDamaged), {reason});

            // The damaged text goes through the file road, because ImportDXFFile takes a path.
            WriteFileText(damagedFile, damaged);
            TQV_01Cmp2D document;
            const TDXFImportResult result = ImportDXFFile(document, damagedFile, Settings);
            ASSERT_EQ(result.FileKind, OpenedFileKindDxf);
            EXPECT_TRUE(result.Importer->Incomplete());
            EXPECT_EQ(result.Report.substr(0, result.Report.find("\r\n")), expected);
            // The drawing and the skip list must match the whole file's byte for byte, so a
            // missing ENDSEC must cost nothing when the next head ends the section.
            EXPECT_EQ(DrawingBytes(document), wholeDrawing);
            EXPECT_EQ(result.Importer->Skipped(), wholeSkips);

            TQV_01Cmp2D scratch;
            const auto entities = TDXF2DImport::FromMemory(damaged, &scratch);
            const std::unique_ptr<TContainer2D> container = entities->ReadAsContainer();
            ASSERT_NE(container, nullptr);
            // On the container road only the object count is compared, along with the bare reason
            // from Damage().
            EXPECT_EQ(container->Objects().Count(), wholeContainer->Objects().Count());
            EXPECT_EQ(entities->Damage(), reason);
        }
    }
    // At least 25 removals, and each of the six common sections missing its end at least once, so
    // the check cannot pass on a handful of files.
    EXPECT_GE(removed, 5u * 5u);
    for (const char* name : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"})
        EXPECT_EQ(sectionsSeen.count(name), 1u) << name;
    EXPECT_TRUE(Notifier.Messages().empty());
}

TEST_F(DXFImportFile, DecimalCommasWithoutRelease)
{
    const std::string name = OpenScadFolder + "/nothing-decimal-comma-separated.dxf";
    if (!std::filesystem::exists(name))
        GTEST_SKIP() << "openscad-testing-data is not installed";
    const TDXFImportResult result = ImportDXFFile(Document, name, Settings);
    // The sample states no release, and the import reports version 10 for it.
    EXPECT_EQ(result.Importer->Version(), 10);
    // The extent is matched with a tolerance of 0, so the comma-decimal values must parse to
    // exactly these numbers.
    EXPECT_POINT_NEAR(result.Importer->Extents().FirstEdge, -6.63671875, -0.0244140625, 0);
    ASSERT_EQ(Objects().size(), 4u);
    // The first object is a line, and its ends confirm that the comma decimals in the entities
    // parse, such as 0.1.
    ExpectPoints(DrawnPoints(dynamic_cast<TLine2D&>(*Objects()[0])), {{0.1, 0.1}, {2.5, 0}});
}

TEST_F(DXFImportFile, BlockContentsDrawInTheColourOfTheirLayer)
{
    // Lines on layer 0 (white in the file's layer table), colour BYLAYER,
    // in the model space and inside the blocks of six references.
    const std::string name = OpenScadFolder + "/transform-insert.dxf";
    if (!std::filesystem::exists(name))
        GTEST_SKIP() << "openscad-testing-data is not installed";
    ImportDXFFile(Document, name, Settings);
    // Layer 0's pen is checked first, because BYLAYER lines, and the block contents under test,
    // take their colour from it.
    ASSERT_EQ(Document.Layers().GetLayer(0).Pen().Color, 0x00FFFFFFu);
    // Constructing the recording view makes the Draw calls below land in view.Scene, which the
    // loop reads back.
    TRecordingViewServices view;
    for (TObject2D* object : Objects())
        object->Draw();
    size_t lines = 0;
    for (const TSceneNodeId id : view.Scene.Children(view.Scene.Group(TSceneGroup::Entity))) {
        if (const TSceneLines* drawn = view.Scene.As<TSceneLines>(id)) {
            ++lines;
            // White gives a sum of 3.0; any other colour from a reference or the block would lower
            // the sum.
            EXPECT_EQ(drawn->Color.R + drawn->Color.G + drawn->Color.B, 3.0f) << "line " << lines;
        }
    }
    // 18 lines drawn directly, plus 7 lines in each of the six references, makes 60.
    EXPECT_EQ(lines, 18u + 6u * 7u);
}

// Both fixtures go into the same document, so objects[0] is the insert from the first file and
// objects[1] the ellipse from the second.
TEST_F(DXFImportFile, TurnedInsertsAndEllipsesTurnCounterClockwise)
{
    // Expected values as ezdxf computes them for its own files.
    ImportDXFFile(Document, Fixtures + "insert-rotated.dxf", Settings);
    ImportDXFFile(Document, Fixtures + "ellipse-rotated.dxf", Settings);
    const auto objects = Objects();
    ASSERT_EQ(objects.size(), 2u);

    auto& reference = dynamic_cast<TBlock2D&>(*objects[0]);
    std::vector<TPoint2D> lines;
    // The block's lines are in block coordinates; the reference's model transform places them
    // where the drawing shows them.
    const TMatrix4 m = reference.GetModelTransform();
    TGraphicObjIterator it = reference.SourceBlock()->Objects().GetIterator();
    for (TGraphicObject* child = it.First(); child; child = it.Next())
        for (const TPoint2D& p : DrawnPoints(dynamic_cast<TLine2D&>(*child)))
            lines.push_back(m.TransformPoint2D(p));
    ExpectPoints(lines, {{100, 50}, {100, 70}, {100, 70}, {94, 70}}, 1e-12);

    const auto points = DrawnPoints(dynamic_cast<TPolyline2D&>(*objects[1]));
    // The ellipse is drawn as 51 points, so index 25 is the middle one, checked along with both
    // ends.
    ASSERT_EQ(points.size(), 51u);
    EXPECT_POINT_NEAR(points.front(), 5, 15, 1e-12);
    EXPECT_POINT_NEAR(points[25], 1.4644660940672627, 12.071067811865476, 1e-12);
    EXPECT_POINT_NEAR(points.back(), 0, 5, 1e-12);
}

TEST_F(DXFImportFile, ExtrusionDownwardsMirrorsInX)
{
    // Expected values as ezdxf computes them (its OCS to WCS conversion).
    const TDXFImportResult result = ImportDXFFile(Document, Fixtures + "extrusion-down.dxf", Settings);
    ASSERT_FALSE(result.Importer->Incomplete()) << result.Report;
    const auto objects = Objects();
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_POINT_NEAR(DrawnPoint(dynamic_cast<TCerchio2D&>(*objects[0]), 0), -3, 4, 1e-12);
    const TArcGeometry2D arc = dynamic_cast<TArco2D&>(*objects[1]).GetArcGeometry();
    EXPECT_POINT_NEAR(arc.StartPoint, -3, 6, 1e-12);
    EXPECT_POINT_NEAR(arc.EndPoint, -5, 4, 1e-12);
    const auto polyline = DrawnPoints(dynamic_cast<TPolyline2D&>(*objects[2]));
    EXPECT_POINT_NEAR(polyline.front(), -1, 0, 1e-12);
    EXPECT_POINT_NEAR(polyline.back(), -4, 2, 1e-12);
    // The bulge arc from (-1, 0) to (-4, 0) sags below the chord by 0.75.
    EXPECT_NEAR(std::min_element(polyline.begin(), polyline.end(),
                                 [](const TPoint2D& a, const TPoint2D& b) { return a.Y < b.Y; })->Y,
                -0.75, 1e-3);
    auto& reference = dynamic_cast<TBlock2D&>(*objects[3]);
    const TMatrix4 m = reference.GetModelTransform();
    // The block origin lands at (-10, 5), and the unit step along x lands at an offset of
    // (-0.866…, 0.5). That offset has length 1, so the reference is turned and mirrored but keeps
    // a scale of 1.
    EXPECT_POINT_NEAR(m.TransformPoint2D(MakePoint2D(0, 0)), -10, 5, 1e-12);
    EXPECT_POINT_NEAR(m.TransformPoint2D(MakePoint2D(1, 0)), -10.86602540378444, 5.5, 1e-12);
    const auto ellipse = DrawnPoints(dynamic_cast<TPolyline2D&>(*objects[4]));
    EXPECT_POINT_NEAR(ellipse.front(), 4, 0, 1e-12);
    // Index 25 is again the middle of the ellipse's drawn points.
    EXPECT_POINT_NEAR(ellipse[25], 2.8284271247461903, -1.414213562373095, 1e-12);
    EXPECT_POINT_NEAR(ellipse.back(), 0, -2, 1e-12);
}

TEST_F(DXFImportFile, Release12LayersPolylinesAndText)
{
    // Stroke font 0 for the text; one of its own when no test left one.
    bool registered = false;
    // CADSysFindFontByIndex throws when no font 0 is registered. The test then registers one and
    // clears the registry afterwards, but only when it did the registering itself.
    try {
        CADSysFindFontByIndex(0);
    } catch (const std::exception&) {
        CADSysRegisterFont(0, std::make_unique<TVectFont>());
        registered = true;
    }
    const TDXFImportResult result = ImportDXFFile(Document, Fixtures + "release12.dxf", Settings);
    if (registered)
        CADSysClearFontRegistry();
    EXPECT_EQ(result.Importer->Version(), 12);
    // The layer names come back in file order, so layer index 2 is RED and index 3 is OFF, the two
    // whose pen colours are checked next.
    EXPECT_EQ(result.Importer->LayerNames(), (std::vector<std::string>{"0", "Defpoints", "RED", "OFF"}));
    EXPECT_EQ(Document.Layers().GetLayer(2).Pen().Color, 0x000000FFu);
    EXPECT_EQ(Document.Layers().GetLayer(3).Pen().Color, 0x00FF0000u);
    const auto objects = Objects();
    ASSERT_EQ(objects.size(), 3u);
    const auto bulged = DrawnPoints(dynamic_cast<TPolyline2D&>(*objects[0]));
    // Its bulged segments are drawn as arcs, which brings the polyline to 53 points.
    EXPECT_EQ(bulged.size(), 53u);
    EXPECT_EQ(objects[0]->Layer(), 2);
    // The second polyline has a single point, (5, 5), and is still kept as a polyline.
    ExpectPoints(DrawnPoints(dynamic_cast<TPolyline2D&>(*objects[1])), {{5, 5}});
    EXPECT_EQ(objects[1]->Layer(), 3);
    auto& text = dynamic_cast<TJustifiedVectText2D&>(*objects[2]);
    EXPECT_EQ(text.Text(), "Hi");
    EXPECT_EQ(text.HJustification(), TJustifiedVectText2D::kJustifyCentre);
    EXPECT_EQ(text.VJustification(), TJustifiedVectText2D::kJustifyMiddle);
    EXPECT_EQ(objects[2]->Layer(), 2);
    // Counters count what was read from the file: one TEXT and two POLYLINE records.
    EXPECT_EQ(result.Importer->Counters().Texts, 1u);
    EXPECT_EQ(result.Importer->Counters().Polylines, 2u);
}

TEST_F(DXFImportFile, SplinePassesWhereEzdxfSaysIt)
{
    ImportDXFFile(Document, Fixtures + "spline.dxf", Settings);
    auto& spline = dynamic_cast<TQVBSpline2D&>(*Objects().at(0));
    ASSERT_TRUE(spline.CanEvaluate());
    // The search starts far away, so the first profile point always replaces that value.
    double nearest = 1e9;
    for (const TPoint2D& p : spline.ProfilePoints().Points())
        nearest = std::min(nearest, std::hypot(p.X - 15, p.Y - 5));
    // A profile point within 0.2 of (15, 5) counts as passing through it.
    EXPECT_LT(nearest, 0.2);
}

// The report of a partial read goes to the caller, which tells the user in
// the one box of its open; the import itself shows nothing.
TEST_F(DXFImportFile, PartialReadsAreReportedToTheCaller)
{
    TTempDir dir;
    const std::string name = dir.File("part.dxf");
    // The entities are two MTEXT, a HATCH, an INSERT of an unknown block, a LINE, and a POLYLINE
    // whose vertex is never closed.
    WriteFileText(name, EntitiesFile({"0", "MTEXT", "0", "HATCH", "0", "MTEXT", "0", "INSERT", "2", "NONE", "0",
                                      "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "POLYLINE", "0",
                                      "VERTEX", "10", "0", "20", "0"}));
    const TDXFImportResult result = ImportDXFFile(Document, name, Settings);
    EXPECT_EQ(result.FileKind, OpenedFileKindDxf);
    // Only one object reaches the document; the report below lists what was left out and why.
    EXPECT_EQ(Document.ObjectsCount(), 1);
    const std::string expected = "The DXF file is damaged and was read only up to the damage: Invalid DXF file.\r\n"
                                 "The DXF file was read only in part; left out: 2 MTEXT, 1 HATCH, 1 INSERT\r\n"
                                 "Some blocks cannot be read.";
    // The report has three lines joined by CRLF: the damage, the kinds left out with counts in
    // order of first appearance, and the blocks that could not be read.
    EXPECT_EQ(result.Report, expected);
    EXPECT_TRUE(Notifier.Messages().empty());
}

TEST_F(DXFImportFile, ReportTexts)
{
    // Each case gives a DXF text read into the model through TImport and the exact report it must
    // produce; an empty report means a whole, silent read.
    const struct {
        const char* Name;
        std::string Text;
        std::string Report;
    } cases[] = {
        {"whole", EntitiesFile({"0", "POINT"}), ""},
        {"cut inside the entities", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1"}),
         "The DXF file is damaged and was read only up to the damage: the file ends inside its ENTITIES section."},
        {"no end marker", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "SECTION"}),
         "The DXF file is damaged and was read only up to the damage: the file ends before its end marker EOF."},
        {"damaged head of the entities",
         Dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTIOM", "2", "ENTITIES", "0", "POINT", "10", "1",
              "20", "1", "0", "ENDSEC", "0", "EOF"}),
         "The DXF file is damaged and was read only up to the damage: 5 pair(s) from line 7 on stand outside any "
         "section (a section's head may be damaged) and were not read."},
        {"a header ended early, its other variables after it",
         Dxf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9", "$HANDSEED", "5", "FFFF", "0",
              "ENDSEC", "9", "$EXTMIN", "10", "0", "20", "0", "30", "0", "9", "$DIMSTYLE", "2", "Standard", "0",
              "ENDSEC"}) +
             EntitiesFile({"0", "POINT"}),
         ""},
        {"an entity among those variables",
         Dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "9", "$EXTMIN", "10", "0", "20", "0", "0", "CIRCLE", "10",
              "0", "20", "0", "40", "1", "9", "$DIMSTYLE", "2", "Standard", "0", "ENDSEC"}) +
             EntitiesFile({"0", "POINT"}),
         "The DXF file is damaged and was read only up to the damage: 4 pair(s) from line 13 on stand outside any "
         "section (a section's head may be damaged) and were not read."},
        {"comments around the sections and an unknown section before the entities",
         Dxf({"999", "made by hand", "0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY", "5", "C", "0", "ENDSEC",
              "999", "between"}) +
             EntitiesFile({"0", "POINT"}),
         ""},
        {"an unknown section without its end, and a section without its end after it",
         Dxf({"0", "SECTION", "2", "CLASSEX", "0", "CLASS", "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B",
              "0", "POINT", "0", "ENDBLK"}) +
             EntitiesFile({"0", "INSERT", "2", "B"}),
         "The DXF file is damaged and was read only up to the damage: the section CLASSEX from line 1 on has no end "
         "(ENDSEC); the section that starts at line 7 was read as if it were there."},
        {"the file ends inside its OBJECTS section, at its end marker",
         EntitiesFile({"0", "POINT"}).substr(0, EntitiesFile({"0", "POINT"}).size() - 6) +
             Dxf({"0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY", "0", "EOF"}),
         "The DXF file is damaged and was read only up to the damage: the file ends inside its OBJECTS section."},
        {"a file that ends inside an unknown section's name", Dxf({"0", "SECTION", "2", "XYZ"}),
         "The DXF file is damaged and was read only up to the damage: the file ends before its end marker EOF."},
        {"many kinds left out",
         EntitiesFile({"0", "A1", "0", "A2", "0", "A3", "0", "A4", "0", "A5", "0", "A6", "0", "A7", "0", "A8", "0",
                       "A9", "0", "A10", "0", "A11", "0", "A12", "0", "A13", "0", "A1"}),
         "The DXF file was read only in part; left out: 2 A1, 1 A2, 1 A3, 1 A4, 1 A5, 1 A6, 1 A7, 1 A8, 1 A9, "
         "1 A10, 1 A11, 1 A12, ..."},
    };
    // Each case builds its own importer, so nothing carries over from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImport import(c.Text);
        import.Read();
        EXPECT_EQ(DXFImportReport(*import), c.Report);
    }
}

TEST_F(DXFImportFile, AFileThatCannotBeOpenedFails)
{
    // The caller reports the failed open; the drawing is not touched, nor
    // is the step before reading taken.
    bool beforeRead = false;
    const TDXFImportResult result =
        ImportDXFFile(Document, "/nonexistent/drawing.dxf", Settings, [&](const TDXF2DImport&) { beforeRead = true; });
    EXPECT_EQ(result.FileKind, OpenedFileKindFailed);
    EXPECT_EQ(result.Importer, nullptr);
    EXPECT_TRUE(Notifier.Messages().empty());
    // rfind from position 0 returns 0 only when the report starts with this text.
    EXPECT_EQ(result.Report.rfind(" error raised, with message: Cannot open file", 0), 0u);
    EXPECT_FALSE(beforeRead);

    // The importer also reports the failed open itself: it counts as incomplete, reading into the
    // model adds nothing, and the container road returns null.
    TDXF2DImport importer("/nonexistent/drawing.dxf", &Document);
    EXPECT_TRUE(importer.OpenFailed());
    EXPECT_TRUE(importer.Incomplete());
    importer.ReadIntoModel();
    EXPECT_EQ(importer.ReadAsContainer(), nullptr);
    EXPECT_EQ(Document.ObjectsCount(), 0);
}

TEST_F(DXFImportFile, TheSettingChoosesLinesAndArcsForLightWeightPolylines)
{
    TTempDir dir;
    const std::string name = dir.File("lw.dxf");
    // A lightweight polyline with three vertices; the bulge of 1 is on its first segment, from (0,
    // 0) to (2, 0), and the segment after it is straight.
    WriteFileText(name, EntitiesFile({"0", "LWPOLYLINE", "90", "3", "10", "0", "20", "0", "42", "1", "10", "2", "20",
                                      "0", "10", "2", "20", "2"}));
    // With the setting on, the bulged segment becomes an arc and the straight one a line, which
    // makes two objects.
    Settings.DxfPolyInLA = true;
    ImportDXFFile(Document, name, Settings);
    EXPECT_EQ(Document.ObjectsCount(), 2); // an arc and a line
    Settings.DxfPolyInLA = false;
    // The document is not cleared in between, so one polyline raises the count from 2 to 3.
    ImportDXFFile(Document, name, Settings);
    EXPECT_EQ(Document.ObjectsCount(), 3); // and one polyline
}

}  // namespace dxf_import_file_test
