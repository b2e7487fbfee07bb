// Move blocks of each dialect, and the milling, lathe and rotary-axis
// operation writers.

#include "nc/writer/ScriveGCode.h"

#include "cam/toolpath/ToolpathCurves.h"
#include "cam/tools/DatiUtBase.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Tolerance.h"
#include "nc/post/PstFormat.h"
#include "nc/writer/WriterOperation.h"

#include <cmath>
#include <numbers>

namespace {

// The attribute that marks a lathe line as a rapid.
constexpr int32_t kLatheRapidAttribute = 100;

} // namespace

// Joins the non-empty words with Separator, so a word left out adds no doubled or trailing
// separator. For example, {"N10", "", "X5"} gives "N10", Separator, "X5".
std::string TScriveGCode::JoinWords(std::initializer_list<std::string> words) const
{
    std::string text;
    for (const std::string& word : words) {
        if (word.empty())
            continue;
        if (!text.empty())
            text += Separator;
        text += word;
    }
    return text;
}

// A rapid wins over the vertex's kind. Otherwise Kind 0 is a line, Kind 1 is a CCW arc, and any
// other kind is a CW arc. For example, Kind 2 gives gcCircularCW.
int TScriveGCode::MovePosition(const TAVertice3d& vertex, bool rapid)
{
    if (rapid)
        return gcRapid;
    if (vertex.Kind == 0)
        return gcLinear;
    return vertex.Kind == 1 ? gcCircularCCW : gcCircularCW;
}

// Compares only X and Y, each within SystemTol(). A vertex straight above or below the last
// position counts as reached, so the callers then skip the XY rapid.
bool TScriveGCode::AtLastPosition(const TAVertice3d& vertex) const
{
    return std::fabs(vertex.EndPoint.X - LastPosition.EndPoint.X) <= SystemTol() &&
           std::fabs(vertex.EndPoint.Y - LastPosition.EndPoint.Y) <= SystemTol();
}

// The axis words are taken before the emptiness check. The G code, feed and block number are taken
// only when a block will be written, so a move that changes nothing uses no block number.
// LastPosition follows the vertex even when no block is returned.
std::string_view TScriveGCode::MakeIsoMove(const TAVertice3d& vertex, bool rapid, bool withZ)
{
    m_Words.clear();
    const int position = MovePosition(vertex, rapid);
    const TWord x = PutAxisWord(EAxis::X, vertex.EndPoint.X, false);
    const TWord y = PutAxisWord(EAxis::Y, vertex.EndPoint.Y, false);
    const TWord z = withZ ? PutAxisWord(EAxis::Z, vertex.EndPoint.Z, false) : TWord();
    const TWord arc = position == gcRapid ? TWord() : PutArcWords(vertex);
    LastPosition = vertex;
    if (x.Empty() && y.Empty() && z.Empty() && arc.Empty())
        return {};
    const TWord code = PutGCode(position);
    const TWord feed = position == gcRapid ? TWord() : PutFeedWord(Tool().Feed);
    const TWord number = PutBlockNumber();
    return JoinBlock({number, code, x, y, z, arc, feed});
}

// Unlike the ISO block, the G code is taken first, even for a move that writes nothing. Arcs get
// the direction suffix after their centre words, and no Z word is ever written.
std::string_view TScriveGCode::MakeXilMove(const TAVertice3d& vertex, bool rapid)
{
    m_Words.clear();
    const int position = MovePosition(vertex, rapid);
    const TWord code = PutGCode(position);
    const TWord x = PutAxisWord(EAxis::X, vertex.EndPoint.X, false);
    const TWord y = PutAxisWord(EAxis::Y, vertex.EndPoint.Y, false);
    const TWord arc = position == gcRapid ? TWord() : PutArcWords(vertex);
    const TWord suffix = position == gcCircularCW    ? PutText(XILSuffixCW)
                         : position == gcCircularCCW ? PutText(XILSuffixCCW)
                                                     : TWord();
    LastPosition = vertex;
    if (x.Empty() && y.Empty() && arc.Empty())
        return {};
    const TWord feed = position == gcRapid ? TWord() : PutFeedWord(Tool().Feed);
    const TWord number = PutBlockNumber();
    return JoinBlock({number, code, x, y, arc, suffix, feed});
}

// A rapid carries RapidWord where a feed move carries its feed. An arc becomes two blocks, each
// with its own number: a CC block with the centre and feed is added at once, and the returned C
// block holds the end point and direction code.
std::string_view TScriveGCode::MakeHeiMove(const TAVertice3d& vertex, bool rapid)
{
    m_Words.clear();
    const int position = MovePosition(vertex, rapid);
    const TWord code = PutGCode(position);
    const TWord x = PutAxisWord(EAxis::X, vertex.EndPoint.X, false);
    const TWord y = PutAxisWord(EAxis::Y, vertex.EndPoint.Y, false);
    const TWord arc = position == gcRapid ? TWord() : PutArcWords(vertex);
    LastPosition = vertex;
    if (x.Empty() && y.Empty() && arc.Empty())
        return {};
    const TWord feed = position == gcRapid ? PutText(RapidWord) : PutFeedWord(Tool().Feed);
    if (arc.Empty()) {
        const TWord number = PutBlockNumber();
        return JoinBlock({number, code, x, y, feed});
    }
    const TWord centreNumber = PutBlockNumber();
    AddLine(JoinBlock({centreNumber, PutText("CC"), arc, feed}));
    const TWord number = PutBlockNumber();
    return JoinBlock({number, PutText("C"), x, y, code});
}

// Builds plain strings rather than TWords and returns an owned string. When both X and Y texts
// changed, one prefixed "x,y" pair is written and remembered. Otherwise incremental mode writes a
// step for each non-empty axis, and absolute mode writes the X and Y words. Arcs are written as
// "CG,,x,y", then the centre words, then the code.
std::string TScriveGCode::SboMove(const TAVertice3d& vertex, bool rapid)
{
    const int position = MovePosition(vertex, rapid);
    // In incremental output each axis steps from its own last value, once:
    // the words below reuse the steps taken here.
    const double lastX = IncLastX, lastY = IncLastY;
    const std::string x = PlainAxisValue(vertex.EndPoint.X);
    const std::string y = PlainAxisValue(vertex.EndPoint.Y, true);
    if (position == gcRapid || position == gcLinear) {
        std::string body;
        if (x != LastXText && y != LastYText) {
            body = SBOXYPref + x + "," + y;
            LastXText = x;
            LastYText = y;
        } else if (IncrementalMode) {
            if (!x.empty())
                body = SteppedAxisWord(EAxis::X, vertex.EndPoint.X - lastX, false);
            if (!y.empty())
                body += SteppedAxisWord(EAxis::Y, vertex.EndPoint.Y - lastY, false);
        } else {
            body = XWord(vertex.EndPoint.X);
            body += YWord(vertex.EndPoint.Y);
        }
        LastPosition = vertex;
        if (body.empty())
            return {};
        const std::string code = GCodeWord(position);
        const std::string number = BlockNumber();
        return JoinWords({number, code, body});
    }
    const std::string arc = ArcWords(vertex);
    LastPosition = vertex;
    const std::string code = GCodeWord(position);
    const std::string body = "CG,," + x + "," + y;
    LastXText = x;
    LastYText = y;
    const std::string number = BlockNumber();
    return JoinWords({number, body, arc, code});
}

// The SBO text is kept in m_Block, so the returned view stays valid after SboMove's string would
// have gone.
std::string_view TScriveGCode::MakeXYMove(const TAVertice3d& vertex, bool rapid)
{
    switch (Dialect) {
    case PostDialect::HEI:
        return MakeHeiMove(vertex, rapid);
    case PostDialect::XIL:
        return MakeXilMove(vertex, rapid);
    case PostDialect::SBO:
        m_Block = SboMove(vertex, rapid);
        return m_Block;
    default:
        return MakeIsoMove(vertex, rapid, false);
    }
}

// The HEI, XIL and SBO feed moves carry no Z: a curve stays at the depth
// it plunged to, and program generation refuses curves whose depth changes
// (LosesDepthAlongCurves).
std::string_view TScriveGCode::MakeXYZMove(const TAVertice3d& vertex, bool rapid)
{
    // Only the default (ISO) dialect writes Z in a combined move.
    switch (Dialect) {
    case PostDialect::HEI:
    case PostDialect::XIL:
    case PostDialect::SBO:
        return MakeXYMove(vertex, rapid);
    default:
        return MakeIsoMove(vertex, rapid, true);
    }
}

// HEI takes its code and its feed or RapidWord before the check. SBO writes no feed word at all.
// The default dialect asks for its G code only when a block follows.
std::string_view TScriveGCode::MakeZMove(bool feed, double z)
{
    m_Words.clear();
    const int position = feed ? gcLinear : gcRapid;
    if (Dialect == PostDialect::HEI) {
        const TWord code = PutGCode(position);
        const TWord word = PutAxisWord(EAxis::Z, z, false);
        const TWord feedPart = feed ? PutFeedWord(Tool().PlungeFeed) : PutText(RapidWord);
        if (word.Empty())
            return {};
        const TWord number = PutBlockNumber();
        return JoinBlock({number, code, word, feedPart});
    }
    if (Dialect == PostDialect::SBO) {
        const TWord code = PutGCode(position);
        const TWord word = PutAxisWord(EAxis::Z, z, false);
        if (word.Empty())
            return {};
        const TWord number = PutBlockNumber();
        return JoinBlock({number, code, word});
    }
    const TWord word = PutAxisWord(EAxis::Z, z, false);
    // The feed word is taken even when no block follows, so the feed memory
    // tracks the plunge feed.
    const TWord feedPart = feed ? PutFeedWord(Tool().PlungeFeed) : TWord();
    if (word.Empty())
        return {};
    const TWord code = PutGCode(position);
    const TWord number = PutBlockNumber();
    return JoinBlock({number, code, word, feedPart});
}

// A lathe writes the drawing's Y as its X word, with the lathe flag set, and the drawing's X as
// its Z word. Attribute 100 makes only a line a rapid; an arc with that attribute stays a feed
// arc.
std::string_view TScriveGCode::MakeLatheMove(const TAVertice3d& vertex)
{
    m_Words.clear();
    const int position =
        vertex.Kind == 0 && vertex.Attribute == kLatheRapidAttribute ? gcRapid : MovePosition(vertex, false);
    const TWord x = PutAxisWord(EAxis::X, vertex.EndPoint.Y, true);
    const TWord z = PutAxisWord(EAxis::Z, vertex.EndPoint.X, false);
    const TWord arc = position == gcRapid ? TWord() : PutArcWords(vertex);
    LastPosition = vertex;
    if (x.Empty() && z.Empty() && arc.Empty())
        return {};
    const TWord code = PutGCode(position);
    const TWord feed = position == gcRapid ? TWord() : PutFeedWord(Tool().Feed);
    const TWord number = PutBlockNumber();
    return JoinBlock({number, code, x, z, arc, feed});
}

// These wrappers return a copy of the block as an owned string, which stays valid whatever move is
// built next.
std::string TScriveGCode::XYMove(const TAVertice3d& vertex, bool rapid)
{
    return std::string(MakeXYMove(vertex, rapid));
}

std::string TScriveGCode::XYZMove(const TAVertice3d& vertex, bool rapid)
{
    return std::string(MakeXYZMove(vertex, rapid));
}

std::string TScriveGCode::ZMove(bool feed, double z)
{
    return std::string(MakeZMove(feed, z));
}

std::string TScriveGCode::LatheMove(const TAVertice3d& vertex)
{
    return std::string(MakeLatheMove(vertex));
}

// --- Operation writers ---

void TScriveGCode::ExpandFeedSection(int section, const TAVertice3d& vertex)
{
    // A section the post does not define is passed over. An index outside the tables throws from
    // at().
    if (HasFeedSection.at(static_cast<size_t>(section)))
        ExpandSection(FeedSections.at(static_cast<size_t>(section)), true, vertex);
}

// The last digit of AxisFormat is read once and read again only when the format changes. The
// difference is scaled like the written value (doubled for a lathe X in diameter mode). For
// example, with a last digit of 0.001, 1.0001 and 1.0002 are 0.0001 apart. That is under 0.0015,
// so their texts are compared, and both are "1.000".
bool TScriveGCode::WrittenAlike(EAxis axis, double a, double b, bool latheX)
{
    if (!m_DigitRead || m_DigitFormat != AxisFormat) {
        m_AxisDigit = PstLastDigit(AxisFormat);
        m_DigitFormat = AxisFormat;
        m_DigitRead = true;
    }
    double scale = !ScaleActive ? 1.0 : axis == EAxis::X ? XScale : axis == EAxis::Y ? YScale : ZScale;
    if (latheX && XDiameterMode)
        scale *= 2;
    // Values a digit and a half apart are never written alike: only the
    // nearer ones are written to be compared.
    if (!(m_AxisDigit > 0.0) || !(std::fabs((b - a) * scale) < 1.5 * m_AxisDigit))
        return false;
    // Incremental words write the step, so the step's text is compared with the text of zero.
    if (IncrementalMode)
        return NumberText(AxisFormat, (b - a) * scale) == NumberText(AxisFormat, 0.0);
    return NumberText(AxisFormat, a * scale) == NumberText(AxisFormat, b * scale);
}

// Lines are never dropped. An arc is dropped only when both of its written ends match and its
// sweep, taken in its own direction (Kind 1 counts positively), is at most pi. For example, a
// 0.001 rad arc with matching ends returns true. An arc of 2*pi minus 0.001 returns false and is
// written as the full circle it nearly is.
bool TScriveGCode::ShortArcWrittenAlike(const TAVertice3d& vertex, bool lathe)
{
    if (vertex.Kind == 0)
        return false;
    const TVector3D& s = LastPosition.EndPoint;
    const TVector3D& e = vertex.EndPoint;
    // A lathe writes the drawing's Y as its X word (a diameter in diameter
    // mode) and the drawing's X as its Z word.
    const bool alike = lathe ? WrittenAlike(EAxis::X, s.Y, e.Y, true) && WrittenAlike(EAxis::Z, s.X, e.X)
                             : WrittenAlike(EAxis::X, s.X, e.X) && WrittenAlike(EAxis::Y, s.Y, e.Y);
    if (!alike)
        return false;
    // Written with its ends alike, a nearly full turn is the full circle it
    // nearly is (and an arc whose end is its start a full circle).
    const TVector3D& c = vertex.Centre;
    const double sweep = ArcSweep(vertex.Kind == 1 ? 1 : -1, AngleOfXY(s.X - c.X, s.Y - c.Y),
                                  AngleOfXY(e.X - c.X, e.Y - c.Y));
    return sweep <= std::numbers::pi;
}

// An arc that is not dropped is written as it is. A dropped arc is skipped entirely when Z is not
// written or its Z is written alike; otherwise it becomes a line, so the change of depth is still
// written.
std::optional<TAVertice3d> TScriveGCode::WrittenFeedMove(const TAVertice3d& vertex, bool withZ)
{
    if (!ShortArcWrittenAlike(vertex, false))
        return vertex;
    const TVector3D& s = LastPosition.EndPoint;
    const TVector3D& e = vertex.EndPoint;
    if (!withZ || WrittenAlike(EAxis::Z, s.Z, e.Z))
        return std::nullopt;
    TAVertice3d line = vertex;
    line.Kind = 0;
    return line;
}

// Vertex 0 is where the approach has already put the tool, so feed moves start at 1. With two
// vertices, vertex 1 is both the first and the last move: the sections run before-first,
// before-last, the move, after-first, after-last. A skipped move still advances LastPosition, so
// the next comparison starts from the true point. A curve of one vertex writes nothing.
void TScriveGCode::WriteFeedMoves(const TCurvaNci3d& curve, bool twoAxes)
{
    const size_t n = curve.Vertices.size();
    // The dialects whose feed moves carry no Z write none here either.
    const bool withZ = !twoAxes && Dialect != PostDialect::HEI && Dialect != PostDialect::XIL &&
                       Dialect != PostDialect::SBO;
    for (size_t i = 1; i < n; ++i) {
        const TAVertice3d& vertex = curve.Vertices[i];
        if (i == 1)
            ExpandFeedSection(fsBeforeFirstFeedMove, vertex);
        if (i == n - 1)
            ExpandFeedSection(fsBeforeLastFeedMove, vertex);
        const std::optional<TAVertice3d> move = WrittenFeedMove(vertex, withZ);
        if (move)
            AddLine(twoAxes ? MakeXYMove(*move, false) : MakeXYZMove(*move, false));
        else
            LastPosition = vertex;
        if (i == 1)
            ExpandFeedSection(fsAfterFirstFeedMove, vertex);
        if (i == n - 1)
            ExpandFeedSection(fsAfterLastFeedMove, vertex);
    }
}

// Each curve sets CurrentCompCode before its moves.
void TScriveGCode::WriteMilling(const TWriterOperation& operation)
{
    ToolChange(operation);
    for (int32_t c = 0; c < operation.ToolpathCount(); ++c) {
        const TCurvaNci3d& curve = operation.Toolpath(c);
        // Stored documents and empty 3D levels may hold curves without
        // vertices; the curves after them are still written.
        if (curve.Vertices.empty())
            continue;
        CurrentCompCode = curve.CompCode;
        const TAVertice3d& first = curve.Vertices.front();
        // Away from the curve's start, with Z written, the tool goes to RetractZ and over in XY
        // when retract is on, then to ZRapid, then rapids in XY. At the start already, it plunges
        // from wherever Z stands.
        if (!AtLastPosition(first)) {
            if (!OmitZ) {
                if (operation.RetractOn()) {
                    AddLine(MakeZMove(false, operation.RetractZ()));
                    AddLine(MakeXYMove(first, true));
                }
                AddLine(MakeZMove(false, operation.ZRapid()));
            }
            AddLine(MakeXYMove(first, true));
        }
        // The plunge to the first vertex's depth is at the plunge feed.
        if (!OmitZ)
            AddLine(MakeZMove(true, first.EndPoint.Z));
        // A machine without Z gets no Z word in the feed moves either.
        WriteFeedMoves(curve, OmitZ);
    }
    // After the last curve the tool goes to the retract height when retract is on, otherwise to
    // ZRapid.
    if (!OmitZ)
        AddLine(MakeZMove(false, operation.RetractOn() ? operation.RetractZ() : operation.ZRapid()));
}

// True for the three dialects whose feed moves write no Z, unless Z is omitted everywhere.
bool TScriveGCode::FeedMovesKeepPlungeDepth() const
{
    if (OmitZ)
        return false; // no Z anywhere: the machine has none to lose
    return Dialect == PostDialect::HEI || Dialect == PostDialect::XIL || Dialect == PostDialect::SBO;
}

// Compares every vertex of each non-empty curve with that curve's first Z, within SystemTol(). The
// first curve that strays returns true.
bool TScriveGCode::LosesDepthAlongCurves(const TWriterOperation& operation) const
{
    if (!FeedMovesKeepPlungeDepth())
        return false;
    for (int32_t c = 0; c < operation.ToolpathCount(); ++c) {
        const TCurvaNci3d& curve = operation.Toolpath(c);
        if (curve.Vertices.empty())
            continue;
        const double plunge = curve.Vertices.front().EndPoint.Z;
        for (const TAVertice3d& vertex : curve.Vertices)
            if (std::fabs(vertex.EndPoint.Z - plunge) > SystemTol())
                return true;
    }
    return false;
}

// There is no approach or retract: after the tool change, each vertex of each curve, the first
// included, becomes a lathe move unless it is a short arc written alike.
void TScriveGCode::WriteLathe(const TWriterOperation& operation)
{
    ToolChange(operation);
    for (int32_t c = 0; c < operation.ToolpathCount(); ++c)
        for (const TAVertice3d& vertex : operation.Toolpath(c).Vertices) {
            // No full turn of the part where the profile makes a hair of one.
            if (ShortArcWrittenAlike(vertex, true))
                LastPosition = vertex;
            else
                AddLine(MakeLatheMove(vertex));
        }
}

// Each vertex becomes a rotary word and an X distance, with no block number or feed.
void TScriveGCode::WritePolar(const TWriterOperation& operation)
{
    SetCurrentOperation(&operation);
    for (int32_t c = 0; c < operation.ToolpathCount(); ++c) {
        for (const TAVertice3d& vertex : operation.Toolpath(c).Vertices) {
            const double x = vertex.EndPoint.X;
            const double y = vertex.EndPoint.Y;
            double angle = std::atan2(y, x);
            // The angle is kept in [0, 2*pi), so the rotary word is in (-360, 0] degrees.
            if (angle < 0)
                angle += 2 * std::numbers::pi;
            // The point turned by -angle about the origin lies on +X at its distance.
            const double distance = x * std::cos(-angle) - y * std::sin(-angle);
            AddLine(RotaryWord(-angle * 180 / std::numbers::pi) + Separator + XWord(distance));
        }
    }
}
