// Toolpaths calculated under a post that writes no Z depths are cut in one
// pass. Picked again, a post that writes depths would write them short of
// the depth the pages give: Post and Post current operation refuse them
// before a file name is asked, naming the operations to calculate again,
// and write nothing; calculated again, they are written in the passes of
// their pages. The same for a document saved under the laser post and
// opened again under a milling post, which holds nothing but its passes.
// The depths and passes expected are worked out here from the pages' top,
// depth and step.

#include "tests/gl/MachiningRoadFixture.h"

#include "core/geometry/Tolerance.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "nc/ui/NodraMain.h"
#include "nc/writer/ScriveGCode.h"

#include <QLabel>
#include <QRegularExpression>

#include <cmath>
#include <sstream>

namespace DepthPassesRoad {

namespace fs = std::filesystem;
using namespace LangKeys::String;

const char* const kLaserPost = "Laser_GRBL_mm";

// The levels a top, depth and step cut to: whole steps while they fit, then
// the rest when it is more than the chain tolerance; a step of 0 or beyond
// the total is one level at the depth.
std::vector<double> Levels(double top, double depth, double step)
{
    const double total = std::fabs(top - depth);
    if (step <= 0 || step >= total)
        return {top - total};
    const int whole = static_cast<int>(std::floor(total / step + 1e-9));
    std::vector<double> levels;
    for (int k = 1; k <= whole; ++k)
        levels.push_back(top - k * step);
    if (total - whole * step > ChainTol())
        levels.push_back(top - total);
    return levels;
}

// The heights a program cuts at below the top: the Z of every feed move
// (G1, G2, G3) that moves in X or Y and keeps its Z; distinct, deepest last.
std::vector<double> CutLevels(const std::string& program, double top)
{
    static const QRegularExpression word(QStringLiteral("([A-Z])\\s*([-+]?[0-9]*\\.?[0-9]+)"));
    std::vector<double> levels;
    int motion = 0;
    std::optional<double> z;
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line)) {
        QString text = QString::fromStdString(line.substr(0, line.find(';')));
        text.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
        bool planar = false;
        std::optional<double> newZ = z;
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QChar letter = m.captured(1).front();
            const double value = m.captured(2).toDouble();
            if (letter == QLatin1Char('G') && value >= 0 && value <= 3)
                motion = static_cast<int>(value);
            else if (letter == QLatin1Char('Z'))
                newZ = value;
            else if (letter == QLatin1Char('X') || letter == QLatin1Char('Y'))
                planar = true;
        }
        const bool level = z && newZ && std::fabs(*newZ - *z) < 1e-9;
        z = newZ;
        if (motion == 0 || !planar || !level || *z >= top - 1e-9)
            continue;
        if (std::none_of(levels.begin(), levels.end(), [&](double l) { return std::fabs(l - *z) < 1e-9; }))
            levels.push_back(*z);
    }
    std::sort(levels.begin(), levels.end(), std::greater<>());
    return levels;
}

void ExpectSameLevels(const std::vector<double>& written, const std::vector<double>& expected, double unit)
{
    ASSERT_EQ(written.size(), expected.size()) << "passes";
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_NEAR(written[i], expected[i], unit) << "pass " << i + 1;
}

// The Z fields of an operation's page.
struct TZNames {
    const char* Top;
    const char* Depth;
    const char* Step;
    const char* Summary; // the label of the passes
    const char* Calculate;
};
constexpr TZNames kContour{"txtConTopStock", "txtConZDepthTot", "txtConIncPassZ", "lblConNumFCuts", "sbtConCalculate"};
constexpr TZNames kPocket{"txtPocTopStock", "txtPocZDepthTot", "txtPocIncPassZ", "lblPocNumFCuts", "sbtPocCalculate"};

struct DepthPassesRoad : kbtest::MachiningRoad {
    ~DepthPassesRoad() override
    {
        Notifier.Strict = false;
        CloseNodraEditor();
    }


    // The post chosen on the post page, and in force.
    void ChoosePostInForce(const char* name) const
    {
        MachiningRoad::ChoosePost(name);
        ASSERT_EQ(GCodeWriter().PostName, name);
    }

    // A document opened in place of the drawing and its operations.
    void Open(const std::string& file) const
    {
        Notifier.QueueChecked(EUserAnswer::Yes, true);
        Window().FileCommands().OpenGeo(file, false);
        kbtest::TMainWindowDriver::Settle();
        ASSERT_GT(OpManager().Count(), 0) << file;
    }

    static const TZNames* Names(const TOpManagerField& op)
    {
        if (op.Kind == OpKind::Pocket)
            return &kPocket;
        return op.Kind == OpKind::Contour ? &kContour : nullptr;
    }

    // The operation of the list with that comment.
    int Index(const char* comment) const
    {
        for (int i = 0; i < OpManager().Count(); ++i)
            if (OpManager().Operation(i).Comment == comment)
                return i;
        ADD_FAILURE() << "no operation " << comment;
        return 0;
    }

    // Opened from the operations tree; the Z texts typed (when given), then
    // Calculate. The levels of the page's top, depth and step, and the
    // summary it showed.
    std::pair<std::vector<double>, std::string> Calculate(int i, const char* depth = nullptr,
                                                          const char* step = nullptr) const
    {
        Tree().setCurrentItem(Root()->child(i));
        Menu().mnuEditParamClick();
        kbtest::TMainWindowDriver::Settle();
        EXPECT_TRUE(Tool().isVisible());
        const TZNames* names = Names(OpManager().Operation(i));
        if (!names) {
            Click("sbtDriCalculate");
            return {};
        }
        if (depth)
            Find<QLineEdit>(names->Depth).setText(QString::fromLatin1(depth));
        if (step)
            Find<QLineEdit>(names->Step).setText(QString::fromLatin1(step));
        kbtest::TMainWindowDriver::Settle();
        const auto value = [&](const char* name) { return Find<QLineEdit>(name).text().toDouble(); };
        const std::vector<double> levels = Levels(value(names->Top), value(names->Depth), value(names->Step));
        const std::string summary = Find<QLabel>(names->Summary).text().toStdString();
        Click(names->Calculate);
        EXPECT_FALSE(Tool().isVisible()) << "calculated";
        return {levels, summary};
    }

    void CalculateAll() const
    {
        for (int i = 0; i < OpManager().Count(); ++i)
            Calculate(i);
    }

    // Post current operation from the tree's popup on operation i.
    void PostThis(int i) const
    {
        Tree().setCurrentItem(Root()->child(i));
        for (QAction* action : Menu().PopupTreeCnc().actions())
            if (action->objectName() == QStringLiteral("mnuPostThis"))
                action->trigger();
        kbtest::TMainWindowDriver::Settle();
    }
    std::string PostedThis(int i) const
    {
        const std::string file = Config.File("this.nc");
        fs::remove(file);
        Notifier.QueueFileName(file);
        PostThis(i);
        return fs::exists(file) ? kbtest::ReadFileText(file) : std::string();
    }

    // The one message a refused post showed, before any file name was asked
    // (the notifier is strict); nothing written.
    std::string Refused(const std::function<void()>& post) const
    {
        Notifier.Clear();
        const std::string output = GCodeWriter().OutputFileName();
        const bool existed = !output.empty() && fs::exists(output);
        const std::string before = existed ? kbtest::ReadFileText(output) : std::string();
        post();
        EXPECT_EQ(GCodeWriter().OutputFileName(), output);
        if (existed) {
            EXPECT_EQ(kbtest::ReadFileText(output), before) << "nothing written";
        }
        EXPECT_EQ(Notifier.Messages().size(), 1u);
        return Notifier.Messages().empty() ? std::string() : Notifier.Messages().back().Text;
    }

    // The refusal of the post, naming the operations of these comments and
    // no other.
    static void ExpectNamed(const std::string& refusal, const char* post, const std::vector<std::string>& named)
    {
        const std::string text = LangText(ProgramDepthPasses);
        const size_t first = text.find("%s");
        const size_t second = text.find("%s", first + 2);
        ASSERT_NE(second, std::string::npos);
        const std::string head = text.substr(0, first);
        const std::string tail = text.substr(first + 2, second - first - 2) + post + text.substr(second + 2);
        ASSERT_GT(refusal.size(), head.size() + tail.size()) << refusal;
        EXPECT_EQ(refusal.substr(0, head.size()), head) << refusal;
        EXPECT_EQ(refusal.substr(refusal.size() - tail.size()), tail) << refusal;
        const std::string names = refusal.substr(head.size(), refusal.size() - head.size() - tail.size());
        for (const char* comment : {"holes", "pocket", "outline"}) {
            const bool wanted = std::find(named.begin(), named.end(), comment) != named.end();
            EXPECT_EQ(names.find("(" + std::string(comment) + ")") != std::string::npos, wanted)
                << comment << ": " << names;
        }
    }

    double Unit() const { return Program->Config().Unit ? 0.0006 : 0.00006; }
};

const char* const kSample = KB_DATA_SOURCE_DIR "/samples/milling.kvx";

// The road, in millimetres and through the inch posts (the sample's
// numbers then read as inches): each operation calculated under the laser
// post says one pass, and Post through it is refused for its machine. A
// milling post then refuses Post and Post current operation of the pocket
// and the outline (the drilling has no passes and is written); calculated
// again, each is written in the passes of its page, and Post writes all.
TEST_F(DepthPassesRoad, TheMillingSampleThroughTheLaserPostAndBack)
{
    const struct {
        const char* Unit;
        const char* Post;
    } rows[] = {{"mm", "Mach2-3_mm"}, {"inch", "Mach2-3_inch"}, {"inch", "GRBL_inch"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Post);
        ChooseUnit(row.Unit);
        Open(kSample);
        ChoosePostInForce(kLaserPost);
        for (int i = 0; i < OpManager().Count(); ++i) {
            const std::string summary = Calculate(i).second;
            if (Names(OpManager().Operation(i))) {
                EXPECT_EQ(summary, LangText(DepthPassOmitZ));
            }
        }
        // Refused for its machine once the file is named.
        Notifier.Clear();
        EXPECT_TRUE(Posted().empty());
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages().front().Text,
                  LangFormat(LangText(ProgramWrongPost), {kLaserPost, LangText(FamilyLaser), LangText(FamilyMill)}));

        ChoosePostInForce(row.Post);
        ExpectNamed(Refused([&] { Click("sbtRunPst"); }), row.Post, {"pocket", "outline"});
        ExpectNamed(Refused([&] { PostThis(Index("pocket")); }), row.Post, {"pocket"});
        ExpectNamed(Refused([&] { PostThis(Index("outline")); }), row.Post, {"outline"});
        Notifier.Clear();
        EXPECT_FALSE(PostedThis(Index("holes")).empty());
        CloseNodraEditor();

        for (const char* comment : {"pocket", "outline"}) {
            SCOPED_TRACE(comment);
            const int i = Index(comment);
            const auto [levels, summary] = Calculate(i);
            EXPECT_GT(levels.size(), 1u) << "the sample cuts both in passes";
            EXPECT_NE(summary, LangText(DepthPassOmitZ));
            const std::string program = PostedThis(i);
            ASSERT_FALSE(program.empty());
            CloseNodraEditor();
            const TParametriOperazione& p = *OpManager().Operation(i).Parameters;
            ExpectSameLevels(CutLevels(program, p.ZTop), levels, Unit());
        }
        Notifier.Clear();
        EXPECT_FALSE(Posted().empty());
        EXPECT_TRUE(Notifier.Messages().empty());
        CloseNodraEditor();
    }
}

// A depth and step that leave a remainder (2.5 in steps of 2), calculated
// under the laser post and saved; opened again under a milling post, Post
// refuses the outline alone (the pocket keeps the passes it was calculated
// with), and calculated again the outline is written at 2 and 2.5.
TEST_F(DepthPassesRoad, ARemainderSavedUnderTheLaserPostAndOpenedUnderAMillingPost)
{
    const struct {
        const char* Unit;
        const char* Post;
    } rows[] = {{"mm", "GRBL_mm"}, {"inch", "Mach2-3_inch"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Post);
        ChooseUnit(row.Unit);
        Open(kSample);
        ChoosePostInForce(kLaserPost);
        const int outline = Index("outline");
        EXPECT_EQ(Calculate(outline, "-2.5", "2").second, LangText(DepthPassOmitZ));
        const std::string saved = Config.File("saved.kvx");
        fs::remove(saved);
        Notifier.QueueFileName(saved);
        ASSERT_TRUE(Window().FileCommands().MySaveAsClick());

        ChoosePostInForce(row.Post);
        Open(saved);
        ExpectNamed(Refused([&] { Click("sbtRunPst"); }), row.Post, {"outline"});
        ExpectNamed(Refused([&] { PostThis(Index("outline")); }), row.Post, {"outline"});
        Notifier.Clear();
        EXPECT_FALSE(PostedThis(Index("pocket")).empty()) << "the pocket holds its passes";
        CloseNodraEditor();

        const auto [levels, summary] = Calculate(Index("outline"));
        ExpectSameLevels(levels, {-2.0, -2.5}, 1e-12);
        const std::string program = PostedThis(Index("outline"));
        ASSERT_FALSE(program.empty());
        CloseNodraEditor();
        ExpectSameLevels(CutLevels(program, 0.0), levels, Unit());
        Notifier.Clear();
        EXPECT_FALSE(Posted().empty());
        EXPECT_TRUE(Notifier.Messages().empty());
        CloseNodraEditor();
    }
}

} // namespace DepthPassesRoad
