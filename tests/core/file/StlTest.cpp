/*
 * Tests the STL reader and writer against a reference cube, built in code as twelve facets with
 * outward normals. BinaryStl and AsciiStl write that cube, or changed copies of it, as file bytes
 * or text, and ExpectCube compares a read mesh with the reference facet by facet. The tests cover
 * where a binary record ends inside a stream, how the binary and text forms are told apart, what
 * happens with facets beyond the stored count, and rejected counts. They also check text parse
 * errors, skipped or repaired facets, the drawing-size limit in both units, the exact bytes
 * written, and errors from files.
 */
#include "core/file/Stl.h"
#include "core/model/DrawingLimit.h"
#include "core/settings/AppConfig.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace stl_test {

namespace {

using TVec = std::array<float, 3>;

// One facet as plain floats, in the same order as a binary record: the normal, then the three
// vertices.
struct TCubeFacet {
    TVec Normal, A, B, C;
};

// A 2 x 2 x 2 cube at (10, 20, -5), written out corner by corner with its
// outward normals: the reference the readers are checked against.
std::vector<TCubeFacet> Cube()
{
    // Bits 0, 1 and 2 of the corner index add 2 to x, y and z. For example, corner 5 (binary 101)
    // gives (12, 20, -3).
    auto p = [](int corner) {
        return TVec{10.0f + 2.0f * (corner & 1), 20.0f + 2.0f * ((corner >> 1) & 1), -5.0f + 2.0f * ((corner >> 2) & 1)};
    };
    // One face of the cube: its outward normal and its two triangles, given as corner indices.
    struct Face {
        TVec n;
        int t[2][3];
    };
    // Faces in the order -z, +z, -y, +y, -x, +x, so facets 0-1 lie on -z and facets 2-3 on +z.
    // Each triangle is wound so that (B-A)×(C-A) points along n. For (0,2,1) that is
    // (0,2,0)×(2,0,0) = (0,0,-4). The writing test relies on this, because there the normals are
    // computed from the vertices.
    const Face faces[] = {
        {{0, 0, -1}, {{0, 2, 1}, {1, 2, 3}}}, {{0, 0, 1}, {{4, 5, 6}, {5, 7, 6}}},
        {{0, -1, 0}, {{0, 1, 4}, {1, 5, 4}}}, {{0, 1, 0}, {{2, 6, 3}, {3, 6, 7}}},
        {{-1, 0, 0}, {{0, 4, 2}, {2, 4, 6}}}, {{1, 0, 0}, {{1, 3, 5}, {3, 7, 5}}},
    };
    // Twelve facets, two per face, in face order.
    std::vector<TCubeFacet> facets;
    for (const Face& f : faces)
        for (const auto& t : f.t)
            facets.push_back({f.n, p(t[0]), p(t[1]), p(t[2])});
    return facets;
}

// Appends x, y and z as F32 values and returns the builder, so calls can be nested in record
// order.
kbtest::TBytes& Vec(kbtest::TBytes& b, const TVec& v)
{
    return b.F32(v[0]).F32(v[1]).F32(v[2]);
}

// An 80-byte header starting with the text, the count and the facets.
kbtest::TBytes BinaryStl(const std::string& headerText, uint32_t count, const std::vector<TCubeFacet>& facets)
{
    // The count is taken as given and not from facets.size(), so tests can write counts that
    // disagree with the data.
    kbtest::TBytes b;
    // Zero padding brings the header to exactly 80 bytes, so the count always sits at offset 80.
    b.Str(headerText).Str(std::string(80 - headerText.size(), '\0')).U32(count);
    for (const TCubeFacet& f : facets) {
        // Each record is 4 × 12 bytes of floats plus 2 attribute bytes, 50 bytes in all. Twelve
        // facets give 80 + 4 + 600 = 684 bytes.
        Vec(Vec(Vec(Vec(b, f.Normal), f.A), f.B), f.C);
        b.U8(0xAB).U8(0xCD); // attribute bytes are ignored
    }
    return b;
}

std::string AsciiStl(const std::vector<TCubeFacet>& facets, const std::string& eol)
{
    // std::to_string prints six decimals, for example "10.000000". The cube's coordinates are
    // small integers, so they read back exactly.
    auto v = [](const TVec& x) {
        return std::to_string(x[0]) + " " + std::to_string(x[1]) + " " + std::to_string(x[2]);
    };
    // Keywords are split across lines in the usual layout, with each line ending in the given eol.
    std::string s = "solid cube" + eol;
    for (const TCubeFacet& f : facets) {
        s += "  facet normal " + v(f.Normal) + eol + "    outer loop" + eol;
        for (const TVec* p : {&f.A, &f.B, &f.C})
            s += "      vertex " + v(*p) + eol;
        s += "    endloop" + eol + "  endfacet" + eol;
    }
    return s + "endsolid cube" + eol;
}

// The cast to unsigned char keeps std::toupper defined for bytes above 127.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Comparison is exact, because every reference value is a small integer that a float holds without
// error.
void ExpectCube(const TStlMesh& mesh)
{
    const auto cube = Cube();
    // ASSERT stops here if the sizes differ, so the loop below never indexes past the mesh.
    ASSERT_EQ(mesh.Facets.size(), cube.size());
    EXPECT_EQ(mesh.SkippedFacets, 0u);
    for (size_t i = 0; i < cube.size(); ++i) {
        const TStlFacet& m = mesh.Facets[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m.Normal[k], cube[i].Normal[k]) << "facet " << i;
            EXPECT_EQ(m.A[k], cube[i].A[k]) << "facet " << i;
            EXPECT_EQ(m.B[k], cube[i].B[k]) << "facet " << i;
            EXPECT_EQ(m.C[k], cube[i].C[k]) << "facet " << i;
        }
    }
}

// A view into the string's own storage. It is only valid while that string lives, which for a
// temporary is to the end of the full expression.
std::span<const uint8_t> Bytes(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

} // namespace

TEST(Stl, BinaryCubeInsideAStreamIsReadToItsLastByteAndNoFurther)
{
    kbtest::TBytes b = BinaryStl("cube", 12, Cube());
    // 684 = 80 header + 4 count + 12 × 50. Eight more bytes are appended to show the reader leaves
    // them unread.
    ASSERT_EQ(b.Size(), 684u);
    b.I32(0x12345678).Str("next");
    TMemoryStream stream(b.Data());

    ExpectCube(ReadStlBinary(stream));
    EXPECT_EQ(stream.Position(), 684);
    EXPECT_EQ(ReadInt32(stream), 0x12345678);
    EXPECT_EQ(ReadFixedString(stream, 4), "next");

    // Several surfaces one after another, as a document holds them.
    auto both = BinaryStl("a", 1, {Cube()[0]}).Data();
    // The second record follows the first directly. The first is 84 + 1 × 50 = 134 bytes, which is
    // where the stream must stand after reading it.
    const auto second = BinaryStl("b", 2, {Cube()[1], Cube()[2]}).Data();
    both.insert(both.end(), second.begin(), second.end());
    TMemoryStream two(both);
    EXPECT_EQ(ReadStlBinary(two).Facets.size(), 1u);
    EXPECT_EQ(two.Position(), 134);
    EXPECT_EQ(ReadStlBinary(two).Facets.size(), 2u);
    EXPECT_EQ(two.Remaining(), 0);
}

TEST(Stl, BinaryWhoseHeaderStartsWithSolidIsReadAsBinary)
{
    // Headers that begin like text, including one that holds a whole facet line, must not make the
    // reader try the text form.
    for (const std::string header : {"solid cube", "SOLID", "solid\nfacet normal 0 0 1\n"}) {
        const auto bytes = BinaryStl(header, 12, Cube()).Data();
        ExpectCube(LoadStl(bytes));
    }
    // With bytes after the last facet the size rule does not hold; the
    // text does not parse, so the binary reading still wins.
    auto padded = BinaryStl("solid cube", 12, Cube());
    // Seven extra bytes make the file 691 bytes, so it no longer equals 84 + 50 × count.
    padded.Str(std::string(7, '\0'));
    ExpectCube(LoadStl(padded.Data()));
}

TEST(Stl, WholeFacetsAfterTheCountedOnesAreCountedUnread)
{
    // The cube's twelve facets under a count that says fewer, or with bytes
    // after the last counted facet: what was read, and what was not.
    struct Case {
        // Each case pairs a header and a stored count with trailing bytes, and gives the expected
        // counts of read and uncounted facets.
        const char* Header;
        uint32_t Count;
        size_t Trailing; // bytes after the twelve facets
        size_t Read, Uncounted;
    };
    // Whole 50-byte records after the counted facets are counted as uncounted facets. With count
    // 12, 49 trailing bytes make none, 50 make one and 149 make two. With count 11 and 49 trailing
    // bytes, the unread twelfth facet is the single uncounted one. With "solid cube", count 10 and
    // 20 bytes, 120 bytes remain, giving two.
    const Case cases[] = {
        {"x", 12, 0, 12, 0},        {"x", 12, 49, 12, 0}, {"x", 12, 50, 12, 1}, {"x", 12, 149, 12, 2},
        {"x", 0, 0, 0, 12},         {"x", 5, 0, 5, 7},    {"x", 11, 49, 11, 1}, {"solid cube", 0, 0, 0, 12},
        {"solid cube", 10, 20, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Header) + " count " + std::to_string(c.Count) + " + " + std::to_string(c.Trailing));
        kbtest::TBytes b = BinaryStl(c.Header, c.Count, Cube());
        // The filler byte 0x7f is not zero, so the trailing bytes cannot be mistaken for padding.
        b.Str(std::string(c.Trailing, '\x7f'));
        const TStlMesh mesh = LoadStl(b.Data());
        ASSERT_EQ(mesh.Facets.size(), c.Read);
        EXPECT_EQ(mesh.UncountedFacets, c.Uncounted);
        // The counted ones are the file's first facets.
        for (size_t i = 0; i < c.Read; ++i)
            EXPECT_EQ(mesh.Facets[i].C[2], Cube()[i].C[2]) << i;
    }
}

TEST(Stl, CountBeyondTheBytesIsRefusedWithAClearError)
{
    struct Case {
        uint32_t count;
        size_t facets;
    };
    // Counts larger than the facets present. 0xFFFFFFFF with no facets makes count × 50 exceed 32
    // bits, and the message must still name the count.
    const Case cases[] = {{13, 12}, {1000000, 2}, {0xFFFFFFFFu, 0}, {1, 0}};
    for (const Case& c : cases) {
        const std::vector<TCubeFacet> all = Cube();
        const auto bytes =
            BinaryStl("x", c.count, std::vector<TCubeFacet>(all.begin(), all.begin() + c.facets)).Data();
        TMemoryStream stream(bytes);
        try {
            ReadStlBinary(stream);
            ADD_FAILURE() << "count " << c.count << " accepted";
        } catch (const EStlError& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.count) + " facets need"), std::string::npos)
                << e.what();
        }
        EXPECT_THROW(LoadStl(bytes), EStlError) << c.count;
    }
    // Too short for the header and count.
    TMemoryStream shortStream(kbtest::TBytes().Str(std::string(83, 'x')).Data());
    EXPECT_THROW(ReadStlBinary(shortStream), EStlError);
}

TEST(Stl, AsciiCubeReadsInAnyLineEndAndLetterCase)
{
    // The same cube is read with LF, with CRLF in upper case, and after three leading bytes and
    // spaces; each time it must match.
    const std::string text = AsciiStl(Cube(), "\n");
    ExpectCube(ReadStlAscii(text));
    ExpectCube(LoadStl(Bytes(text)));
    ExpectCube(LoadStl(Bytes(Upper(AsciiStl(Cube(), "\r\n")))));
    ExpectCube(LoadStl(Bytes("\xEF\xBB\xBF  " + text)));
    // Two solids, numbers with signs and exponents, tabs, no final line end.
    const std::string two = "solid a\nfacet normal +0 0 1e0 outer loop\tvertex 0 0 0 vertex +1.5E+1 0 0\n"
                            "vertex 0 -2.5e-1 0 endloop endfacet\nendsolid a\nsolid b\nendsolid";
    const TStlMesh mesh = ReadStlAscii(two);
    ASSERT_EQ(mesh.Facets.size(), 1u);
    EXPECT_EQ(mesh.Facets[0].B[0], 15.0f);
    EXPECT_EQ(mesh.Facets[0].C[1], -0.25f);
    EXPECT_EQ(ReadStlAscii("solid empty\nendsolid empty\n").Facets.size(), 0u);
}

TEST(Stl, DamagedAsciiEndsInAnErrorNamingTheLine)
{
    const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                              "endloop\nendfacet\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"solid x\n" + facet, "line 9: the text ends before \"endsolid\""},
        {"solid x\n" + facet.substr(0, 40), "line 4: the text ends where a number was expected"},
        {"solid x\nfacet 0 0 1\n", "line 2: expected \"normal\", found \"0\""},
        {"solid x\nfacet normal 0 0 1\nloop\n", "line 3: expected \"outer\""},
        {"solid x\nfacet normal 0 zero 1\n", "\"zero\" is not a number"},
        {"solid x\nfacet normal 0 0 1e999\n", "\"1e999\" is not a number"},
        {"solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n", "line 6: expected \"vertex\""},
        {"solid x\n" + facet + "endsolid x\ngarbage\n", "line 10: expected \"solid\", found \"garbage\""},
        {"solid x\nvertex 1 2 3\n", "expected \"facet\" or \"endsolid\""},
        {"solid", "ends before \"endsolid\""},
    };
    for (const Case& c : cases) {
        try {
            LoadStl(Bytes(c.text));
            ADD_FAILURE() << c.text << " accepted";
        } catch (const EStlError& e) {
            const std::string what = e.what();
            // Every parse error message starts with this prefix, followed by the line number.
            EXPECT_EQ(what.rfind("ASCII STL, line ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    // Empty input and plain prose are both rejected, not read as an empty mesh.
    EXPECT_THROW(LoadStl(Bytes("")), EStlError);
    EXPECT_THROW(LoadStl(Bytes("not an stl file")), EStlError);
}

TEST(Stl, NonFiniteVerticesAreSkippedAndBadNormalsRecomputed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<TCubeFacet> facets = Cube();
    // Facet 0 lies on -z and facet 2 on +z, so their recomputed normals are (0,0,-1) and (0,0,1).
    // A finite non-zero normal is kept even when it has the wrong length or direction.
    facets[0].Normal = {nan, 0, 0};          // recomputed: (0, 0, -1)
    facets[2].Normal = {0, 0, 0};            // recomputed: (0, 0, 1)
    facets[3].Normal = {0.0f, -0.5f, 0.0f};  // kept as read
    facets[5].B[1] = nan;                    // skipped
    facets[7].C[2] = -inf;                   // skipped
    const auto bytes = BinaryStl("", 12, facets).Data();
    TMemoryStream stream(bytes);
    const TStlMesh mesh = ReadStlBinary(stream);
    // Skipped records are still consumed, so the stream ends at 684 bytes.
    EXPECT_EQ(stream.Position(), 684);
    ASSERT_EQ(mesh.Facets.size(), 10u);
    EXPECT_EQ(mesh.SkippedFacets, 2u);
    EXPECT_EQ(mesh.Facets[0].Normal[2], -1.0f);
    EXPECT_EQ(mesh.Facets[0].Normal[0], 0.0f);
    EXPECT_EQ(mesh.Facets[2].Normal[2], 1.0f);
    EXPECT_EQ(mesh.Facets[3].Normal[1], -0.5f);
    // Facets 0-4 are kept and 5 is skipped, so mesh facet 5 is cube facet 6.
    EXPECT_EQ(mesh.Facets[5].A[0], Cube()[6].A[0]); // the facet after the skipped one

    // The same in ASCII, where a value beyond the single range is infinite.
    const TStlMesh ascii = ReadStlAscii("solid\nfacet normal nan 0 0 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 "
                                        "endloop endfacet facet normal 0 0 1 outer loop vertex 1e39 0 0 vertex 1 0 0 "
                                        "vertex 0 1 0 endloop endfacet endsolid");
    ASSERT_EQ(ascii.Facets.size(), 1u);
    EXPECT_EQ(ascii.SkippedFacets, 1u);
    // The kept facet's nan normal is rebuilt from (1,0,0)×(0,1,0) = (0,0,1).
    EXPECT_EQ(ascii.Facets[0].Normal[2], 1.0f);
}

TEST(Stl, FacetsReachingBeyondTheDrawingsLimitAreSkippedInEitherUnit)
{
    // Far facets between the cube's first and last six: a vertex coordinate
    // just within the limit (the largest single not beyond it), just beyond
    // it (the next single), at 1e30 and at 3e38, on every axis and either
    // side. The mesh's numbers are drawing units as they are.
    enum class TReach { Within, Beyond, Huge, Largest };
    struct Case {
        TReach Reach;
        int Axis;
        float Sign;
        bool Kept;
    };
    const Case cases[] = {
        {TReach::Within, 0, 1, true},  {TReach::Within, 2, -1, true}, {TReach::Beyond, 1, 1, false},
        {TReach::Beyond, 0, -1, false}, {TReach::Beyond, 2, 1, false}, {TReach::Huge, 2, 1, false},
        {TReach::Largest, 1, -1, false},
    };
    TAppConfig config("");
    for (const bool millimetres : {true, false}) {
        config.SetUnit(millimetres);
        // The inch limit is the millimetre limit divided by 25.4. The skipping threshold is
        // expected to follow the unit set in the configuration just above.
        const double limit = kDrawingLimitMm / (millimetres ? 1.0 : 25.4);
        // The largest float not above the limit: the conversion may round up, and one step toward
        // zero then fixes it.
        float within = static_cast<float>(limit);
        if (within > limit)
            within = std::nextafter(within, 0.0f);
        const float beyond = std::nextafter(within, std::numeric_limits<float>::infinity());
        ASSERT_GT(beyond, limit);
        const auto value = [&](TReach reach) {
            switch (reach) {
            case TReach::Within: return within;
            case TReach::Beyond: return beyond;
            case TReach::Huge: return 1e30f;
            // Largest leaves the switch and returns 3e38, which is still finite.
            case TReach::Largest: break;
            }
            return 3e38f;
        };
        const std::vector<TCubeFacet> cube = Cube();
        // Seven far facets go between the first and last six cube facets. Two of them (the Within
        // cases) are kept, so 19 facets are written, 14 are kept and 5 are skipped.
        std::vector<TCubeFacet> facets(cube.begin(), cube.begin() + 6);
        std::vector<TCubeFacet> kept = facets;
        for (const Case& c : cases) {
            // Each far facet is cube facet 0 with a single C coordinate moved, so only the limit
            // can cause it to be skipped.
            TCubeFacet far = cube[0];
            far.C[c.Axis] = c.Sign * value(c.Reach);
            facets.push_back(far);
            if (c.Kept)
                kept.push_back(far);
        }
        facets.insert(facets.end(), cube.begin() + 6, cube.end());
        kept.insert(kept.end(), cube.begin() + 6, cube.end());
        const size_t skipped = facets.size() - kept.size();

        const auto binary = BinaryStl("far", static_cast<uint32_t>(facets.size()), facets).Data();
        const std::string ascii = AsciiStl(facets, "\n");
        // The same facets are read as a binary file, as a binary record in a stream, and as text;
        // the results must agree.
        const std::pair<const char*, std::function<TStlMesh()>> readers[] = {
            {"binary file", [&] { return LoadStl(binary); }},
            {"binary record", [&] {
                 TMemoryStream stream(binary);
                 return ReadStlBinary(stream);
             }},
            {"ASCII", [&] { return LoadStl(Bytes(ascii)); }},
        };
        for (const auto& [name, read] : readers) {
            SCOPED_TRACE(std::string(millimetres ? "mm, " : "inch, ") + name);
            const TStlMesh mesh = read();
            EXPECT_EQ(mesh.SkippedFacets, skipped);
            EXPECT_EQ(mesh.UncountedFacets, 0u);
            ASSERT_EQ(mesh.Facets.size(), kept.size());
            // The facets kept in file order, and the mesh's box within the
            // limit, reaching to the facets just within it.
            double reach = 0.0;
            for (size_t i = 0; i < kept.size(); ++i) {
                const TStlFacet& f = mesh.Facets[i];
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(f.A[k], kept[i].A[k]) << "facet " << i;
                    EXPECT_EQ(f.B[k], kept[i].B[k]) << "facet " << i;
                    EXPECT_EQ(f.C[k], kept[i].C[k]) << "facet " << i;
                    reach = std::max({reach, std::fabs(double(f.A[k])), std::fabs(double(f.B[k])),
                                      std::fabs(double(f.C[k]))});
                }
            }
            EXPECT_LE(reach, limit);
            EXPECT_EQ(reach, within);
        }
    }
}

TEST(Stl, WritingGivesTheHeaderCountComputedNormalsAndZeroAttributes)
{
    TStlMesh mesh;
    TStlFacet f;
    // The stored normal is ignored when writing.
    f.Normal[0] = 1.0f; // not written: the normal comes from the vertices
    // Here B-A = (0,0,4) and C-A = (0,3,0), whose cross product is (-12,0,0), written as (-1,0,0).
    // Swapping B and C in the second facet flips it to (1,0,0).
    const float a[3] = {1, 2, 3}, b[3] = {1, 2, 7}, c[3] = {1, 5, 3};
    std::copy(a, a + 3, f.A);
    std::copy(b, b + 3, f.B);
    std::copy(c, c + 3, f.C);
    mesh.Facets = {f, f};
    std::swap(mesh.Facets[1].B, mesh.Facets[1].C);

    TMemoryStream stream;
    WriteStlBinary(stream, mesh);
    kbtest::TBytes expected;
    // Fixed header text plus 62 zero bytes fills the 80-byte header. Each facet is written with
    // two zero attribute bytes.
    expected.Str("GLScene STL export").Str(std::string(62, '\0')).U32(2);
    expected.F32(-1).F32(0).F32(0).F32(1).F32(2).F32(3).F32(1).F32(2).F32(7).F32(1).F32(5).F32(3).U8(0).U8(0);
    expected.F32(1).F32(0).F32(0).F32(1).F32(2).F32(3).F32(1).F32(5).F32(3).F32(1).F32(2).F32(7).U8(0).U8(0);
    EXPECT_EQ(stream.Data(), expected.Data());

    // A cube is 684 bytes with the count 12 at offset 80.
    TMemoryStream cube;
    // This is a round trip from text to binary and back. ExpectCube also compares normals, so the
    // computed normals must match the cube's outward ones.
    WriteStlBinary(cube, ReadStlAscii(AsciiStl(Cube(), "\n")));
    ASSERT_EQ(cube.Size(), 684);
    cube.SetPosition(80);
    EXPECT_EQ(ReadUInt32(cube), 12u);
    cube.SetPosition(0);
    ExpectCube(ReadStlBinary(cube));
}

TEST(Stl, FilesAreReadAndErrorsNameTheFile)
{
    kbtest::TTempDir dir;
    kbtest::WriteFileText(dir.File("cube.stl"), AsciiStl(Cube(), "\r\n"));
    // A binary file whose header begins with "solid", read from disk.
    kbtest::WriteFileBytes(dir.File("cube-bin.stl"), BinaryStl("solid", 12, Cube()).Data());
    // This file has count 12 but only one facet, so reading it fails like a missing file does.
    // Both error messages must contain the file name.
    kbtest::WriteFileBytes(dir.File("cut.stl"), BinaryStl("", 12, {Cube()[0]}).Data());
    ExpectCube(LoadStlFromFile(dir.File("cube.stl")));
    ExpectCube(LoadStlFromFile(dir.File("cube-bin.stl")));
    for (const std::string name : {"cut.stl", "missing.stl"}) {
        try {
            LoadStlFromFile(dir.File(name));
            ADD_FAILURE() << name;
        } catch (const EStlError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

}  // namespace stl_test
