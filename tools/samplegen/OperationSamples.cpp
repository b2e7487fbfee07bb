#include "tools/samplegen/OperationSamples.h"

#include "cam/chains/EntXCatena.h"
#include "cam/generators/Calculate2D.h"
#include "cam/ops/OpManager.h"
#include "cam/tools/DatiUtBase.h"
#include "cam/tools/DefaultToolLibraries.h"
#include "cam/toolpath/ToolpathCurves.h"
#include "core/entities/Frame2D.h"
#include "core/entities/Polyline2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/model/WorkMonitor.h"
#include "core/settings/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Curve code of a laser engraving of joined lines; the laser writer passes
// over curves of other codes.
constexpr int32_t kEngraveLines = 78;
// Vertex attribute of a lathe rapid move.
constexpr int32_t kLatheRapid = 100;

// Only the layer shown: the chains of the whole drawing are then those of
// that layer.
class TOnlyLayer {
public:
    TOnlyLayer(TQV_01Cmp2D& doc, int layer) : m_Doc(doc)
    {
        for (int i = 0; i < 256; ++i)
            m_Doc.Layers().GetLayer(i).SetVisible(i == layer ? 1 : 0);
    }
    ~TOnlyLayer()
    {
        for (int i = 0; i < 256; ++i)
            m_Doc.Layers().GetLayer(i).SetVisible(1);
    }
    TOnlyLayer(const TOnlyLayer&) = delete;
    TOnlyLayer& operator=(const TOnlyLayer&) = delete;

private:
    TQV_01Cmp2D& m_Doc;
};

// A copy of the record named so in the program's default millimetre
// library of the family (Tools_, Lathe_ or Laser_).
std::unique_ptr<TDatiUtBase> LibraryTool(const std::string& library, const std::string& name)
{
    for (const TDefaultToolLibrary& lib : DefaultToolLibraries()) {
        if (lib.FileName.rfind(library + "_mm.", 0) != 0)
            continue;
        for (int i = 0; i < lib.Library->Count(); ++i)
            if (lib.Library->Record(i).ToolName == name)
                return lib.Library->Record(i).Clone();
    }
    throw std::runtime_error("no tool " + name + " in the default " + library + " library");
}

// The chains of the layer's entities (drilling: the circles' centres).
void TakeChains(TOpManagerField& op, TQV_01Cmp2D& doc, int layer)
{
    {
        const TOnlyLayer only(doc, layer);
        if (op.Kind == OpKind::Drilling) {
            TTuttoInCatena::CreatePoints(doc, op.Chains, TDrillFilter{}, kChainCircles);
        } else {
            TTuttoInCatena all(doc, op.Chains);
        }
    }
    if (op.Chains.Count() == 0)
        throw std::runtime_error("no chain on layer " + std::to_string(layer) + " for " + op.Comment);
    op.Chains.ClearDrawing();
}

// Runs the operation's generator as Calculate does; the depth passes are
// counted from the Z values as the pages count them from their fields.
void Calculate(TOpManagerField& op)
{
    const TParametriOperazione& p = *op.Parameters;
    op.ComputeDepthPasses(FormatCoord(p.ZRapid), FormatCoord(p.ZTop), FormatCoord(p.ZDepth), FormatCoord(p.ZStep));
    if (!CalculateOperation2D(op, &WorkMonitor()) || op.ToolpathVertexCount() == 0)
        throw std::runtime_error("no toolpath for " + op.Comment + " (" + std::to_string(op.Chains.Count()) +
                                 " chains, the first " + (op.Chains[0].Closed ? "closed" : "open") + ")");
    op.Calculated = 1;
}

// A milling operation on the chains of the layer: the Z values of its page
// (rapid height 5, top of part 0, the depth and depth step given) and the
// tool, calculated.
TOpManagerField& AddMilling(int kind, TQV_01Cmp2D& doc, int layer, const std::string& comment,
                            std::unique_ptr<TDatiUtBase> tool, double depth, double step)
{
    auto op = std::make_unique<TOpManagerField>(kind);
    op->Comment = comment;
    TParametriOperazione& p = *op->Parameters;
    p.ToolData = std::move(tool);
    p.ZRapid = 5.0;
    p.ZTop = 0.0;
    p.ZDepth = depth;
    p.ZStep = step;
    p.DepthOrder = 1;
    const double radius = p.ToolData->Diameter / 2;
    if (kind == OpKind::Contour) {
        p.CompSide = -1;
        p.CompOffset = radius;
        p.RoughCount = 1;
    } else if (kind == OpKind::Pocket) {
        p.CompSide = 1;
        p.CompOffset = radius;
        p.StepOverPercent = 50.0;
        p.PocketType = 1;
        p.OffsetMethod = 1;
    }
    TakeChains(*op, doc, layer);
    Calculate(*op);
    return *OpManager().AddOperation(std::move(op));
}

// The laser pocket's values: rings a beam's width apart, inside the
// outline, the innermost first, the beam kept on between them.
void SetLaserPocket(TParametriOperazione& p)
{
    p.CompSide = 1;
    p.CompOffset = p.ToolData->Diameter / 2;
    p.StepOverPercent = 100.0;
    p.PocketType = 1;
    p.SpiralInOut = 1;
    p.KeepToolDown = 1;
}

// A laser operation of the laser setting on the chains of the layer; its
// Calculate computes nothing, so the toolpath is made here.
TOpManagerField& AddLaser(int kind, TQV_01Cmp2D& doc, int layer, const std::string& comment, const std::string& tool)
{
    auto op = std::make_unique<TOpManagerField>(kind);
    op->Comment = comment;
    TParametriOperazione& p = *op->Parameters;
    p.ToolData = LibraryTool("Laser", tool);
    p.ZRapid = 5.0;
    TakeChains(*op, doc, layer);
    if (kind == OpKind::LaserPocket) {
        // The pocket's rings computed as the milling pocket computes them
        // for a cutter of the beam's diameter.
        SetLaserPocket(p);
        TOpManagerField rings(OpKind::Pocket);
        rings.Comment = comment;
        rings.Parameters->ToolData = p.ToolData->Clone();
        rings.Parameters->ZRapid = p.ZRapid;
        SetLaserPocket(*rings.Parameters);
        rings.Parameters->DepthOrder = 1;
        rings.Parameters->OffsetMethod = 1;
        TakeChains(rings, doc, layer);
        Calculate(rings);
        MoveCurves(op->Toolpaths, rings.Toolpaths);
    } else {
        CurvesFromMachiningCurves(op->Toolpaths, op->Chains);
    }
    if (kind == OpKind::LaserEngrave) {
        // Joined lines along the vectors.
        p.LeadAtMidSegment = 1;
        p.RoughSize = 0.3;
        p.StepOverPercent = 0.3;
        for (const std::unique_ptr<TCurvaNci3d>& curve : op->Toolpaths)
            curve->Code = kEngraveLines;
    }
    if (kind == OpKind::LaserCut)
        p.PassCount = 1;
    op->Calculated = 1;
    return *OpManager().AddOperation(std::move(op));
}

// A lathe operation of the insert on the chains of the layer, with the
// toolpath given: (Z along the axis, radius) points, rapid where marked.
struct TTurnPoint {
    double Z, R;
    bool Rapid = false;
};

TOpManagerField& AddLathe(int kind, TQV_01Cmp2D& doc, int layer, const std::string& comment,
                          std::unique_ptr<TDatiUtBase> tool, const std::vector<std::vector<TTurnPoint>>& path)
{
    auto op = std::make_unique<TOpManagerField>(kind);
    op->Comment = comment;
    TParametriOperazione& p = *op->Parameters;
    p.ToolData = std::move(tool);
    p.ZRapid = 5.0;
    // The lathe post's home position; entry and exit as a new operation has them.
    p.LatheHome = {25.0, 5.0};
    p.LathePointsToStored();
    TakeChains(*op, doc, layer);
    for (const std::vector<TTurnPoint>& points : path) {
        auto curve = std::make_unique<TCurvaNci3d>();
        for (const TTurnPoint& point : points) {
            TAVertice3d v = TAVertice3d::CreateAt({point.Z, point.R, 0.0});
            v.Attribute = point.Rapid ? kLatheRapid : 0;
            curve->AddVertex(v);
        }
        op->Toolpaths.push_back(std::move(curve));
    }
    op->Calculated = 1;
    return *OpManager().AddOperation(std::move(op));
}

// The profile of the turned part from its face (Z 0) towards the chuck:
// (Z, radius) corners.
const std::vector<TTurnPoint> kProfile{{0, 0}, {0, 8}, {-10, 8}, {-14, 12}, {-30, 12}, {-30, 16}, {-45, 16}};
constexpr double kStockRadius = 18.0;
constexpr double kRoughStock = 0.5; // left on the profile by the roughing
constexpr double kRoughDepth = 2.0; // the roughing's depth of cut, in radius

// Where a pass at radius r, along the axis from the face on, meets the
// profile with the stock the roughing leaves: the first point at which
// that rises above r; the end of the profile when it never does.
double PassEnd(double r)
{
    for (size_t i = 1; i < kProfile.size(); ++i) {
        const TTurnPoint& a = kProfile[i - 1];
        const TTurnPoint& b = kProfile[i];
        const double ra = a.R + kRoughStock;
        const double rb = b.R + kRoughStock;
        if (rb <= r + 1e-9)
            continue;
        if (ra > r || a.Z == b.Z)
            return a.Z;
        return a.Z + (r - ra) / (rb - ra) * (b.Z - a.Z);
    }
    return kProfile.back().Z;
}

// Passes along the axis from in front of the face, from the bar down to
// the stock left on the profile: each band between two steps of the
// profile is cut in equal passes no deeper than the depth of cut. A pass
// starts rapid at Z 2, feeds to the profile's stock, leaves at 45 degrees
// and returns rapid.
std::vector<std::vector<TTurnPoint>> RoughingPasses()
{
    std::vector<double> levels;
    for (const TTurnPoint& p : kProfile)
        if (p.R > 0 && p.R + kRoughStock < kStockRadius)
            levels.push_back(p.R + kRoughStock);
    std::sort(levels.begin(), levels.end(), std::greater<>());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    std::vector<std::vector<TTurnPoint>> passes;
    double from = kStockRadius;
    for (const double level : levels) {
        const int count = static_cast<int>(std::ceil((from - level) / kRoughDepth - 1e-9));
        for (int k = 1; k <= count; ++k) {
            const double r = from - (from - level) * k / count;
            const double end = PassEnd(r);
            passes.push_back({{2, r, true}, {end, r}, {end + 1, r + 1}, {2, r + 1, true}});
        }
        from = level;
    }
    return passes;
}

// The insert of the default lathe library, turning at speed with a feed
// per minute (the lathe post writes G94).
std::unique_ptr<TDatiUtBase> Insert(const std::string& name, int32_t speed, double feedPerMinute)
{
    std::unique_ptr<TDatiUtBase> tool = LibraryTool("Lathe", name);
    tool->SpindleSpeed = speed;
    tool->SpindleChoice = 1; // clockwise, RPM
    tool->Feed = feedPerMinute;
    tool->LatheFlags |= 1;
    return tool;
}

void Save(TQV_01Cmp2D& doc, const std::string& file)
{
    doc.SaveToFile(file);
    std::printf("%s: %d objects, %d operations\n", file.c_str(), doc.ObjectsCount(), OpManager().Count());
}

// The sample's operations go with it, before its drawing (they hold chains
// of it), also when a sample cannot be made.
struct TSampleOperations {
    TSampleOperations() = default;
    TSampleOperations(const TSampleOperations&) = delete;
    TSampleOperations& operator=(const TSampleOperations&) = delete;
    ~TSampleOperations() { OpManager().DeleteAll(); }
};

} // namespace

void WriteMillingSample(TQV_01Cmp2D& doc, const std::string& file)
{
    const TSampleOperations operations;
    // The drawing of the plain sample: plate on layer 0, holes and slot on
    // 1, pocket outline on 2.
    auto drill = std::make_unique<TDatiUtFresa>();
    drill->ToolNumber = 10;
    drill->ToolName = "Drill 8 mm";
    drill->ToolType = kToolPunta;
    drill->Diameter = 8;
    drill->ToolAngle = 118;
    drill->SpindleSpeed = 2000;
    drill->Feed = 150;
    drill->PlungeFeed = 100;
    drill->PassZ = 1;
    drill->ToolLength = 60;
    AddMilling(OpKind::Drilling, doc, 1, "holes", std::move(drill), -3.0, 1.0);
    AddMilling(OpKind::Pocket, doc, 2, "pocket", LibraryTool("Tools", "Flat 3 mm"), -2.0, 1.0);
    AddMilling(OpKind::Contour, doc, 0, "outline", LibraryTool("Tools", "Flat 6 mm"), -3.0, 1.5);
    Save(doc, file);
}

void WriteLaserSample(const std::string& file)
{
    TQV_01Cmp2D doc;
    const TSampleOperations operations;
    doc.Layers().GetLayer(1).SetName("Cut");
    doc.Layers().GetLayer(2).SetName("Engrave");
    doc.Layers().GetLayer(3).SetName("Pocket");
    doc.AddObjectOnLayer(-1, 1, std::make_unique<TFrame2D>(0, Point2D(0, 0), Point2D(80, 50)));
    const std::vector<TPoint2D> star{Point2D(40, 42), Point2D(44, 30), Point2D(56, 30), Point2D(46, 23),
                                     Point2D(50, 10), Point2D(40, 18), Point2D(30, 10), Point2D(34, 23),
                                     Point2D(24, 30), Point2D(36, 30), Point2D(40, 42)};
    doc.AddObjectOnLayer(-1, 2, std::make_unique<TPolyline2D>(0, star));
    doc.AddObjectOnLayer(-1, 3, std::make_unique<TFrame2D>(0, Point2D(6, 6), Point2D(18, 18)));
    AddLaser(OpKind::LaserEngrave, doc, 2, "star", "Engrave");
    AddLaser(OpKind::LaserPocket, doc, 3, "square", "Engrave");
    AddLaser(OpKind::LaserCut, doc, 1, "outline", "Cut thin");
    Save(doc, file);
}

void WriteLatheSample(const std::string& file)
{
    // The half profile of a turned part: X along the axis (the face at 0,
    // the part towards -X), Y the radius.
    TQV_01Cmp2D doc;
    const TSampleOperations operations;
    doc.Layers().GetLayer(1).SetName("Profile");
    std::vector<TPoint2D> profile;
    for (const TTurnPoint& p : kProfile)
        profile.push_back(Point2D(p.Z, p.R));
    profile.push_back(Point2D(kProfile.back().Z, 0));
    doc.AddObjectOnLayer(-1, 1, std::make_unique<TPolyline2D>(0, profile));

    TOpManagerField& rough =
        AddLathe(OpKind::LatheRough, doc, 1, "roughing", Insert("Rhombic 80 R0.4", 1000, 150), RoughingPasses());
    // Its page shows what the passes were made with: the stock left on the
    // profile, the depth of cut, and no finishing passes of its own.
    TParametriOperazione& p = *rough.Parameters;
    p.StockXY = kRoughStock;
    p.StepOverPercent = kRoughDepth;
    p.FinishCount = 0;
    p.FinishSize = 0.0;
    std::vector<TTurnPoint> finish{{2, 0, true}};
    finish.insert(finish.end(), kProfile.begin(), kProfile.end());
    finish.push_back({kProfile.back().Z, kStockRadius + 1});
    finish.push_back({2, kStockRadius + 1, true});
    AddLathe(OpKind::LatheFinish, doc, 1, "finishing", Insert("Rhombic 55 R0.8", 1200, 120), {finish});
    Save(doc, file);
}
