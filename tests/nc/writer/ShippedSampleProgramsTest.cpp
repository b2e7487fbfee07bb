// The shipped samples (data/samples) posted as a user posts them: the file
// is read by the document loader with its operations, the post the README
// names for it becomes the post of the settings and is loaded, and program
// generation writes the whole list. The program is read back by a small
// reader of this test (ISO words, also for the laser and lathe posts; the
// HEI and SBO blocks), not by the program's G-code reader. Per operation,
// in list order: every vertex of its toolpath is reached, by feed moves
// after each curve's first; the deepest is the depth on its page; the feed
// in force is one of the tool's, the spindle or laser is on at the tool's
// speed or power, all above 0. Against the drawing: the holes are drilled
// at the circles' centres, every corner of the star is engraved, and no
// feed move of the lathe program enters the drawn part.

#include "cam/ops/OpManager.h"
#include "cam/tools/DatiUtBase.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/EntityRegistration.h"
#include "core/entities/Polyline2D.h"
#include "core/entities/VectFont.h"
#include "core/file/DocumentFile.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "nc/writer/ProgramGeneration.h"
#include "nc/writer/ScriveGCode.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/nc/writer/ProgramText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace ShippedSamplePrograms {

using kbtest::programtext::Number;
using kbtest::programtext::Lines;

// One move of a program, in millimetres, with what is in force at its end.
struct TMove {
    double X = 0, Y = 0, Z = 0; // as written: a lathe's X is its diameter
    bool Feed = false;
    double F = 0;     // the feed
    double S = 0;     // the spindle speed or laser power (SBO writes none)
    bool On = false;  // spindle or laser switched on
    int Tool = -1;    // the tool called (SBO: none)
    int Line = 0;     // 1-based line of the program
};

// ISO words: G0 to G3 moves, G20/G70 inch and G21/G71 millimetres, the
// drilling cycles G81 to G83 (Z the depth, each hole a feed to it) until
// G80, M3/M4 on and M5 off, T, S, F; comments in brackets and after ";".
std::vector<TMove> ReadIso(const std::string& text)
{
    static const std::regex word(R"(([A-Z])\s*([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)))");
    std::vector<TMove> moves;
    TMove at;
    int motion = 0;
    double scale = 1;
    bool cycle = false;
    double cycleDepth = 0;
    int n = 0;
    for (std::string line : Lines(text)) {
        ++n;
        line = std::regex_replace(line.substr(0, line.find(';')), std::regex(R"(\([^)]*\))"), " ");
        std::optional<double> x, y, z;
        bool cycleStart = false;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
            const char letter = (*it)[1].str()[0];
            const double value = Number((*it)[2].str());
            const int code = static_cast<int>(std::lround(value));
            switch (letter) {
            case 'G':
                if (code >= 0 && code <= 3)
                    motion = code, cycle = false;
                else if (code == 20 || code == 70)
                    scale = 25.4;
                else if (code == 21 || code == 71)
                    scale = 1;
                else if (code >= 81 && code <= 83)
                    cycle = cycleStart = true;
                else if (code == 80)
                    cycle = false;
                break;
            case 'M':
                if (code == 3 || code == 4)
                    at.On = true;
                else if (code == 5)
                    at.On = false;
                break;
            case 'T': at.Tool = code; break;
            case 'S': at.S = value; break;
            case 'F': at.F = value; break;
            case 'X': x = value * scale; break;
            case 'Y': y = value * scale; break;
            case 'Z': z = value * scale; break;
            default: break;
            }
        }
        at.Line = n;
        if (cycle) {
            if (z)
                cycleDepth = *z;
            if (x || y || cycleStart) {
                at.X = x.value_or(at.X), at.Y = y.value_or(at.Y);
                TMove hole = at;
                hole.Z = cycleDepth, hole.Feed = true;
                moves.push_back(hole);
            }
            continue;
        }
        if (!x && !y && !z)
            continue;
        at.X = x.value_or(at.X), at.Y = y.value_or(at.Y), at.Z = z.value_or(at.Z);
        at.Feed = motion != 0;
        moves.push_back(at);
    }
    return moves;
}

// HEI blocks: "L" lines (FMAX rapid, else feed; F modal), "C" arc ends
// after their "CC" centre, "TOOL CALL n Z Sspeed", M3/M4/M5, the unit on
// "BEGIN PGM".
std::vector<TMove> ReadHei(const std::string& text)
{
    std::vector<TMove> moves;
    TMove at;
    double scale = 1;
    int n = 0;
    for (const std::string& line : Lines(text)) {
        ++n;
        std::istringstream in(line.substr(0, line.find(';')));
        std::vector<std::string> tokens;
        for (std::string t; in >> t;)
            tokens.push_back(t);
        if (!tokens.empty() && std::isdigit(static_cast<unsigned char>(tokens.front()[0])))
            tokens.erase(tokens.begin()); // the block number
        if (tokens.empty())
            continue;
        if (tokens[0] == "BEGIN") {
            scale = tokens.back() == "INCH" ? 25.4 : 1;
            continue;
        }
        if (tokens.size() >= 3 && tokens[0] == "TOOL" && tokens[1] == "CALL")
            at.Tool = static_cast<int>(Number(tokens[2]));
        const bool move = tokens[0] == "L" || tokens[0] == "C";
        bool rapid = false, axis = false;
        for (const std::string& t : tokens) {
            // A letter and a number: M3, S2000, F800, X10.000.
            const bool word = t.size() > 1 && std::string("0123456789+-.").find(t[1]) != std::string::npos;
            if (t == "FMAX") {
                rapid = true;
            } else if (!word) {
                continue;
            } else if (t[0] == 'M') {
                const int code = static_cast<int>(Number(t.substr(1)));
                at.On = code == 3 || code == 4 ? true : code == 5 ? false : at.On;
            } else if (t[0] == 'S') {
                at.S = Number(t.substr(1));
            } else if (move && t[0] == 'F') {
                at.F = Number(t.substr(1));
            } else if (move && (t[0] == 'X' || t[0] == 'Y' || t[0] == 'Z')) {
                const double v = Number(t.substr(1)) * scale;
                (t[0] == 'X' ? at.X : t[0] == 'Y' ? at.Y : at.Z) = v;
                axis = true;
            }
        }
        if (move && axis) {
            at.Feed = !rapid;
            at.Line = n;
            moves.push_back(at);
        }
    }
    return moves;
}

// SBO commands: J (rapid) and M (feed) moves on X, Y, Z, 2 and 3 axes, CG
// arcs to their end, MS the XY and Z speeds, C6 spindle on and C7 off;
// lines of "'" are comments.
std::vector<TMove> ReadSbo(const std::string& text)
{
    std::vector<TMove> moves;
    TMove at;
    double feedXY = 0, feedZ = 0;
    int n = 0;
    for (const std::string& line : Lines(text)) {
        ++n;
        if (line.empty() || line[0] == '\'')
            continue;
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string part; std::getline(in, part, ',');)
            f.push_back(part);
        const std::string& c = f[0];
        const auto arg = [&f](size_t i) { return Number(f.at(i)); };
        if (c == "MS") {
            feedXY = arg(1), feedZ = arg(2);
        } else if (c == "C6" || c == "C7") {
            at.On = c == "C6";
        } else if (c.size() == 2 && (c[0] == 'J' || c[0] == 'M') &&
                   std::string("XYZ23").find(c[1]) != std::string::npos) {
            switch (c[1]) {
            case 'X': at.X = arg(1); break;
            case 'Y': at.Y = arg(1); break;
            case 'Z': at.Z = arg(1); break;
            case '2': at.X = arg(1), at.Y = arg(2); break;
            case '3': at.X = arg(1), at.Y = arg(2), at.Z = arg(3); break;
            }
            at.Feed = c[0] == 'M';
            at.F = c[1] == 'Z' ? feedZ : feedXY;
            at.Line = n;
            moves.push_back(at);
        } else if (c == "CG") {
            at.X = arg(2), at.Y = arg(3);
            at.Feed = true;
            at.F = feedXY;
            at.Line = n;
            moves.push_back(at);
        }
    }
    return moves;
}

enum class EFamily { Mill, Laser, Lathe };

EFamily FamilyOf(const TScriveGCode& post)
{
    return post.Dialect == PostDialect::LASER ? EFamily::Laser
           : post.Dialect == PostDialect::Lathe ? EFamily::Lathe
                                                : EFamily::Mill;
}

std::vector<TMove> ReadProgram(const TScriveGCode& post, const std::string& text)
{
    if (post.Dialect == PostDialect::HEI)
        return ReadHei(text);
    if (post.Dialect == PostDialect::SBO)
        return ReadSbo(text);
    return ReadIso(text);
}

// Half a unit of the last written decimal, with some room.
constexpr double kTol = 0.0011;
// The attribute of a lathe toolpath's rapid moves.
constexpr int32_t kLatheRapid = 100;

// Whether the move ends at the toolpath vertex: X, Y and Z on a mill, X
// and Y on a laser (no Z written), the lathe's diameter and Z (the
// drawing's Y is the radius, its X the axis).
bool Reaches(const TMove& m, const TVector3D& v, EFamily family)
{
    switch (family) {
    case EFamily::Mill:
        return std::abs(m.X - v.X) < kTol && std::abs(m.Y - v.Y) < kTol && std::abs(m.Z - v.Z) < kTol;
    case EFamily::Laser: return std::abs(m.X - v.X) < kTol && std::abs(m.Y - v.Y) < kTol;
    case EFamily::Lathe: return std::abs(m.X - 2 * v.Y) < 2 * kTol && std::abs(m.Z - v.X) < kTol;
    }
    return false;
}

// The moves that reach the operation's toolpath, found in program order
// from next on: each curve's first vertex and a lathe's rapids by any
// move (a hole by a feed), the other vertices by feed moves; the feed moves
// are returned. A vertex not found fails the test and ends the search.
std::vector<TMove> FindToolpath(const std::vector<TMove>& moves, size_t& next, const TOpManagerField& op,
                                EFamily family)
{
    std::vector<TMove> found;
    for (size_t c = 0; c < op.Toolpaths.size(); ++c) {
        const auto& vertices = op.Toolpaths[c]->Vertices;
        // Each vertex of a drilling curve is a hole, fed to.
        const bool holes = op.Toolpaths[c]->Code > 80;
        for (size_t i = 0; i < vertices.size(); ++i) {
            const TVector3D& v = vertices[i].EndPoint;
            const bool rapid = family == EFamily::Lathe && vertices[i].Attribute == kLatheRapid;
            const bool feed = (i > 0 || holes) && !rapid;
            size_t j = next;
            while (j < moves.size() && !((!feed || moves[j].Feed) && Reaches(moves[j], v, family)))
                ++j;
            if (j == moves.size()) {
                ADD_FAILURE() << op.Comment << ": vertex " << i << " of curve " << c << " (" << v.X << ", " << v.Y
                              << ", " << v.Z << ") is not reached after line "
                              << (next < moves.size() ? moves[next].Line : 0);
                return found;
            }
            if (feed)
                found.push_back(moves[j]);
            next = j + 1;
        }
    }
    return found;
}

// The feed, the speed or power and the tool of the operation's feed moves;
// on a mill the page's depth lies below its top of part and the deepest
// move reaches it.
void ExpectCut(const std::vector<TMove>& cut, const TOpManagerField& op, const TScriveGCode& post)
{
    SCOPED_TRACE(op.Comment);
    ASSERT_FALSE(cut.empty());
    const TDatiUtBase& tool = *op.Parameters->ToolData;
    const EFamily family = FamilyOf(post);
    double deepest = 1e300;
    for (const TMove& m : cut) {
        SCOPED_TRACE("line " + std::to_string(m.Line));
        EXPECT_GT(m.F, 0);
        EXPECT_TRUE(std::abs(m.F - tool.Feed) < 0.5 || std::abs(m.F - tool.PlungeFeed) < 0.5) << m.F;
        EXPECT_TRUE(m.On);
        if (post.Dialect != PostDialect::SBO) {
            EXPECT_GT(m.S, 0);
            EXPECT_EQ(m.S, tool.SpindleSpeed);
        }
        if (family != EFamily::Laser && post.Dialect != PostDialect::SBO) {
            EXPECT_EQ(m.Tool, tool.ToolNumber);
        }
        deepest = std::min(deepest, m.Z);
    }
    if (family == EFamily::Mill) {
        // A depth in the part, reached.
        EXPECT_LT(op.Parameters->ZDepth, op.Parameters->ZTop - kTol);
        EXPECT_NEAR(deepest, op.Parameters->ZDepth, kTol);
    }
}

// The objects of the layer that are of type T.
template <typename T>
std::vector<T*> OnLayer(TQV_01Cmp2D& doc, int layer)
{
    std::vector<T*> objects;
    TGraphicObjIterator it = doc.ObjectsIterator();
    for (TGraphicObject* o = it.First(); o; o = it.Next())
        if (auto* object = dynamic_cast<T*>(o); object && o->Layer() == layer)
            objects.push_back(object);
    return objects;
}

class SamplePrograms : public ::testing::Test {
protected:
    SamplePrograms() : Config(Dir.Path().string()), SavedPost(GCodeWriter()), SavedFile(GCodeWriter().OutputFileName())
    {
        RegisterEntityClasses();
        CADSysRegisterFontFromFile(0, std::string(KB_DATA_DIR) + "/RomanC.fnd");
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
    }
    ~SamplePrograms() override
    {
        OpManager().DeleteAll();
        OpManager().LastIndex = -1;
        SetLanguageIni(nullptr);
        CADSysClearFontRegistry();
        static_cast<TPostProcessor&>(GCodeWriter()) = SavedPost;
        GCodeWriter().SetFileName(SavedFile);
    }

    // The sample as the program opens it.
    void Open(const char* sample)
    {
        OpManager().DeleteAll();
        Doc = std::make_unique<TQV_01Cmp2D>();
        EXPECT_FALSE(Doc->LoadFromFile(std::string(KB_DATA_SOURCE_DIR) + "/samples/" + sample, false).Partial);
        EXPECT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
        ASSERT_GT(OpManager().Count(), 0);
    }
    // The post chosen in the settings and loaded; the list posted through
    // it and read back.
    std::vector<TMove> Post(const std::string& name)
    {
        AppConfig().SetPst(name);
        TScriveGCode& post = GCodeWriter();
        EXPECT_EQ(post.LoadPst(KB_DATA_SOURCE_DIR), "");
        post.SetFileName(Dir.File(name + ".nc"));
        std::filesystem::remove(Dir.File(name + ".nc"));
        WriteProgram(OpManager(), false);
        EXPECT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
        return ReadProgram(post, kbtest::ReadFileText(Dir.File(name + ".nc")));
    }
    // Every operation's toolpath found in the program, in list order, with
    // its feeds and speeds; the feed moves of each.
    std::vector<std::vector<TMove>> ExpectOperations(const std::vector<TMove>& moves)
    {
        std::vector<std::vector<TMove>> cuts;
        size_t next = 0;
        for (int i = 0; i < OpManager().Count(); ++i) {
            const TOpManagerField& op = OpManager().Operation(i);
            cuts.push_back(FindToolpath(moves, next, op, FamilyOf(GCodeWriter())));
            ExpectCut(cuts.back(), op, GCodeWriter());
        }
        return cuts;
    }

    kbtest::TTempDir Dir;
    TAppConfig Config;
    kbtest::TRecordingNotifier Notifier;
    TOperationsHooks Hooks;
    std::unique_ptr<TQV_01Cmp2D> Doc;
    // The program's writer as the other tests find it.
    TPostProcessor SavedPost;
    std::string SavedFile;
};

TEST_F(SamplePrograms, MillingSampleCutsWithEveryMillingPost)
{
    Open("milling.kvx");
    ASSERT_EQ(OpManager().Count(), 3);
    ASSERT_EQ(OpManager().Operation(0).Kind, OpKind::Drilling);
    std::vector<TPoint2D> centres;
    for (TCerchio2D* circle : OnLayer<TCerchio2D>(*Doc, 1)) {
        double radius = 0;
        centres.emplace_back();
        circle->GetCircle(centres.back(), radius);
    }
    ASSERT_EQ(centres.size(), 4u);
    double deepest = 0;
    for (int i = 0; i < OpManager().Count(); ++i)
        deepest = std::min(deepest, OpManager().Operation(i).Parameters->ZDepth);

    std::vector<std::string> posts;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KB_DATA_SOURCE_DIR) + "/pst"))
        if (entry.path().extension() == ".pst")
            posts.push_back(entry.path().stem().string());
    std::sort(posts.begin(), posts.end());
    int milling = 0;
    for (const std::string& name : posts) {
        SCOPED_TRACE(name);
        AppConfig().SetPst(name);
        ASSERT_EQ(GCodeWriter().LoadPst(KB_DATA_SOURCE_DIR), "");
        if (FamilyOf(GCodeWriter()) != EFamily::Mill)
            continue;
        ++milling;
        const std::vector<TMove> moves = Post(name);
        const std::vector<std::vector<TMove>> cuts = ExpectOperations(moves);
        // The holes where the drawing has its circles, each drilled.
        const std::vector<TMove>& holes = cuts[0];
        for (const TPoint2D& c : centres)
            EXPECT_TRUE(std::any_of(holes.begin(), holes.end(), [&](const TMove& m) {
                return std::abs(m.X - c.X) < kTol && std::abs(m.Y - c.Y) < kTol;
            })) << c.X << ", " << c.Y;
        for (const TMove& m : holes)
            EXPECT_TRUE(std::any_of(centres.begin(), centres.end(), [&](const TPoint2D& c) {
                return std::abs(m.X - c.X) < kTol && std::abs(m.Y - c.Y) < kTol;
            })) << m.X << ", " << m.Y;
        // Nothing cut deeper than the deepest page.
        for (const TMove& m : moves)
            EXPECT_GE(m.Z, deepest - kTol) << "line " << m.Line;
    }
    EXPECT_GE(milling, 7);
}

TEST_F(SamplePrograms, LaserSampleEngravesPocketsAndCuts)
{
    Open("laser.kvx");
    ASSERT_EQ(OpManager().Count(), 3);
    ASSERT_EQ(OpManager().Operation(0).Kind, OpKind::LaserEngrave);
    const std::vector<TMove> moves = Post("Laser_GRBL_mm");
    const std::vector<std::vector<TMove>> cuts = ExpectOperations(moves);
    // Every corner of the drawn star burnt to.
    const std::vector<TPolyline2D*> stars = OnLayer<TPolyline2D>(*Doc, 2);
    ASSERT_EQ(stars.size(), 1u);
    const std::span<const TPoint2D> corners = stars[0]->Points().Points();
    ASSERT_EQ(corners.size(), 11u);
    for (const TPoint2D& p : corners)
        EXPECT_TRUE(std::any_of(cuts[0].begin(), cuts[0].end(), [&](const TMove& m) {
            return m.Feed && m.S > 0 && std::abs(m.X - p.X) < kTol && std::abs(m.Y - p.Y) < kTol;
        })) << p.X << ", " << p.Y;
}

// The radius of the drawn half profile at z, from its faces along the
// axis (0 outside it).
double ProfileRadius(std::span<const TPoint2D> profile, double z)
{
    double radius = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
        const TPoint2D& a = profile[i - 1];
        const TPoint2D& b = profile[i];
        if (a.X != b.X && z >= std::min(a.X, b.X) && z <= std::max(a.X, b.X))
            radius = std::max(radius, a.Y + (b.Y - a.Y) * (z - a.X) / (b.X - a.X));
    }
    return radius;
}

// Whether (z, r) lies inside the part by more than the tolerance.
bool InsidePart(std::span<const TPoint2D> profile, double z, double r)
{
    return r < std::min(ProfileRadius(profile, z - kTol), ProfileRadius(profile, z + kTol)) - kTol;
}

TEST_F(SamplePrograms, LatheSampleTurnsOutsideThePart)
{
    Open("lathe.kvx");
    ASSERT_EQ(OpManager().Count(), 2);
    const std::vector<TMove> moves = Post("Lathe_ISO_mm");
    ExpectOperations(moves);
    const std::vector<TPolyline2D*> profiles = OnLayer<TPolyline2D>(*Doc, 1);
    ASSERT_EQ(profiles.size(), 1u);
    const std::span<const TPoint2D> profile = profiles[0]->Points().Points();
    // Each feed move, sampled along, keeps outside the part.
    for (size_t i = 1; i < moves.size(); ++i) {
        if (!moves[i].Feed)
            continue;
        for (int k = 0; k <= 20; ++k) {
            const double z = moves[i - 1].Z + (moves[i].Z - moves[i - 1].Z) * k / 20;
            const double r = (moves[i - 1].X + (moves[i].X - moves[i - 1].X) * k / 20) / 2;
            EXPECT_FALSE(InsidePart(profile, z, r)) << "line " << moves[i].Line << " at Z" << z << " X" << 2 * r;
        }
    }
    // The finishing reaches every corner of the profile off the axis.
    const TOpManagerField& finish = OpManager().Operation(1);
    for (const TPoint2D& p : profile) {
        if (p.Y <= 0 && p.X < 0)
            continue;
        EXPECT_TRUE(std::any_of(moves.begin(), moves.end(), [&](const TMove& m) {
            return m.Feed && m.Tool == finish.Parameters->ToolData->ToolNumber && std::abs(m.Z - p.X) < kTol &&
                   std::abs(m.X / 2 - p.Y) < kTol;
        })) << p.X << ", " << p.Y;
    }
}

} // namespace ShippedSamplePrograms
