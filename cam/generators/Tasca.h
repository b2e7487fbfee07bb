#pragma once
// TTasca: the pocket. Clears the inside of closed chains with their islands
// by offset rings (shrinking from the wall, or cut from the centre outward)
// or by parallel zig-zag passes at an angle; then finishing rings, links,
// entry moves and Z levels. The same band hatcher makes the zig-zag raster
// that the 3D finishing drops onto a surface.

#include "cam/generators/Generator2D.h"
#include "core/model/CADSysException.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TDropPath;

// The band hatcher's refusal of a step that would need more than
// kMaxRasterLines bands: how many it would need.
class ERasterTooFine : public ECADSysException {
public:
    explicit ERasterTooFine(double bands)
        : ECADSysException("TTasca.HatchArea: the step-over is too small for the area."), Bands(bands)
    {
    }
    // The refusal's text for the user: the language text of the key
    // filled with the step over as the page shows it, the bands needed and
    // the most the hatcher makes.
    std::string Text(std::string_view key, double stepOver) const;
    double Bands;
};

// The least step of the 3D raster, in the drawing's unit: 0.02 mm, and no
// less than five times the tolerance by which the hatcher tells a band's
// lower line from its upper one. At a step near that tolerance the lines of
// neighbour bands read as one and the bands' cuts are lost.
double LeastRasterStep();

// The 3D raster's refusal of a step at or below LeastRasterStep: the least.
class ERasterStepTooFine : public ECADSysException {
public:
    explicit ERasterStepTooFine(double least)
        : ECADSysException("TTasca.HatchCurve: the step-over is below the least raster step."), Least(least)
    {
    }
    double Least;
};

class TTasca : public TBaseOperazione2D {
public:
    using TBaseOperazione2D::TBaseOperazione2D;

    // The two strategies: offset rings (pocket type not 0) and parallel
    // zig-zag passes (type 0). False, with nothing appended, for a step of
    // 0 and when the user breaks off the rings. An open chain is left out
    // after its message and the rest is pocketed. A break while the rings
    // are joined ends the joining (the rings left are not cut); in the
    // parallel passes it ends the bands of the group and the next group
    // follows. An outline (or a chain inside an island) in which nothing is
    // cut because the tool does not fit is noted in UncutChains.
    bool CalculateOffset();
    bool CalculateParallel();

    // The band hatcher: strips of the area (curves in the drawing frame)
    // along lines at the angle (SetAngle), step apart, the first on the
    // lower edge of the area's box in the band frame. The area's curves are
    // left turned into the band frame. True for an empty area; false
    // without strips for a step that is not positive, and when the user
    // breaks off. Raises ERasterTooFine when the step would need more than
    // kMaxRasterLines bands.
    bool HatchArea(TArea& area, double step);
    void SetAngle(double degrees);

    // The 3D raster: one continuous polyline of the hatched curve (its
    // area), run after run with the straight moves between them; the angle
    // and the step are the parameters' Angle and StepOverPercent (a length
    // here). False, with the path as it was, as HatchArea; raises
    // ERasterStepTooFine, with nothing added, for a step at or below
    // LeastRasterStep.
    bool HatchCurve(const TParametriOperazione& params, const TACurva& curve, TDropPath& path);
    // The rectangle between two corners.
    bool HatchRectangle(const TParametriOperazione& params, TDropPath& path, const TVector2D& corner1,
                        const TVector2D& corner2);
    // The first chain of the list; false for an empty list.
    bool HatchFirstChain(const TParametriOperazione& params, const TListaDiCurve& chains, TDropPath& path);
    // The first chain of the operation, with its parameters.
    bool HatchFirstChain(const TOpManagerField& operation, TDropPath& path);

    // The strips of the last hatching, run by run.
    const std::vector<std::unique_ptr<TACurva>>& Strips() const { return m_Strips; }
    // Moves the strips into the working curves.
    void TakeStrips();

    // A straight move widened to a slot of the half width lies in the area.
    static bool IsLinkInside(const TVector2D& from, const TVector2D& to, double halfWidth, const TArea& chainsArea);
    // Takes the working curve whose nearer end is nearest to the point.
    std::unique_ptr<TACurva> TakeNearestCurve(const TVector2D& p);
    // Joins the working curves into runs: continuing curves merge, others
    // are linked straight when the link's slot stays inside the chains'
    // area, else start a new run. Nearest-first (with progress steps; a
    // break ends the joining and drops what is left) or in list order.
    void JoinNearest(const TArea& chainsArea, double halfWidth);
    void JoinInOrder(const TArea& chainsArea, double halfWidth);

    // The chains' area offset inward by the distance: its curves go into
    // the working curves (at the front, one by one, or appended), and with
    // passages the loops along the passages (below). False when nothing is
    // left.
    bool AddOffsetRing(const TListaDiCurve& chains, bool atFront, double distance, bool passages = false);
    // The working area := the chains' area offset inward; false when empty.
    // Outside the ring loop of the ring strategy the offset is made of finer
    // chords, so that it keeps the tool radius from round walls. With
    // passages (for the pass nearest the walls): where the offset may hold
    // passages, walls about twice the distance apart
    // (cam/generators/NarrowPassages.h), the working area is the offset
    // without those passages, made of the finer chords, and the loops along
    // them wait to join the working curves after it; false only when
    // neither is left.
    bool OffsetChainArea(const TListaDiCurve& chains, double distance, bool passages = false);
    // One ring per finish pass left, farthest first, appended.
    void AddFinishPasses(const TListaDiCurve& chains);

    // The pass nearest the walls looks for passages about as wide as the
    // tool (OffsetChainArea); off, it is the plain offset, which falls
    // apart along them (the benchmarks weigh the search with it).
    bool FindPassages = true;

private:
    // Joined runs, entries, finishing rings and Z levels of one group.
    void FinishGroup(TListaCatene& collection);
    // Starts a run with its step; false (ended) for a step not above 0.
    bool StartPocket(double& step);
    bool EndPocket(bool failed);
    // The group's closed chains, oriented by level, with their numbers in
    // m_Collected; an open one is left out after its message (once a run).
    void CollectClosedChains(const TNestingGroup& group, TListaDiCurve& copies, TListaCatene& collection);
    // One band piece in the band frame: its boundary from where its pass
    // begins, and how many vertices of it its strip takes to reach the
    // upper line (all of them for an infinite top).
    struct TBandWalk {
        std::vector<TAVertice> Walk;
        size_t Strip = 0;
    };
    // Stretches of a band line that strips cut, as X ranges in the band frame.
    using TBandCover = std::vector<std::pair<double, double>>;
    // The walk of one piece of a band, reversed on alternate bands; none
    // for a sliver along the upper line.
    void AddBandWalk(TACurva& piece, double yTop, double yBottom, std::vector<TBandWalk>& walks);
    // The band's strips, turned back into the drawing frame and grouped.
    // Where a piece's boundary runs along the passes and no pass cuts it
    // (below: what the band before cut along the lower line; above: what
    // the next band cuts along the upper line; without it no wall is
    // followed) the strip goes on round the piece to the end of the last
    // such wall. What the strips cut along the upper line is returned.
    TBandCover MakeBandStrips(const std::vector<TBandWalk>& walks, double yTop, double yBottom, TBandCover below,
                              const TBandCover* above);
    // The piece's boundary from where its pass begins, once round.
    std::vector<TAVertice> BandPieceWalk(const TACurva& piece, double yBottom) const;
    void GroupStrips();
    // Moves the passage loops into the working curves.
    void TakePassages();
    void Join(const TArea& chainsArea, double halfWidth, bool nearest);

    double m_SinMinus = 0.0, m_CosMinus = 1.0;
    double m_Sin = 0.0, m_Cos = 1.0;
    std::vector<std::unique_ptr<TACurva>> m_Strips;
    std::vector<std::unique_ptr<TACurva>> m_Passages;
    bool m_Alternate = true;
    // The offset rings of the ring strategy are being made.
    bool m_RingLoop = false;
    // The step of the bands that will cross the offset being made; 0 for a ring.
    double m_BandStep = 0.0;
};

// The step of a pocket's passes, rings and zig-zag alike: 2 x the tool's
// offset x the step over / 100.
double PocketStep(const TParametriOperazione& params);
// The step at and below which the pocket's passes cannot be made: for the
// rings the system tolerance, for the zig-zag LeastRasterStep, the least
// its bands tell apart.
double LeastPocketStep(const TParametriOperazione& params);
// The step over (in percent of the tool) at and below which the pocket's
// tool makes a step no longer than LeastPocketStep.
double LeastPocketStepOver(const TParametriOperazione& params);

// The path maker of the 3D finishing over the first chain of the list
// (TAdapDropCutter::SetPathMaker): a pocket raster sharing the given
// progress. The parameters, chains and progress must outlive the maker.
std::function<bool(TDropPath&)> MakeChainRaster(const TParametriOperazione& params, const TListaDiCurve& chains,
                                                TUserBreak_ProgBar& progress);
// The same over the operation's first chain with its parameters.
std::function<bool(TDropPath&)> MakeChainRaster(const TOpManagerField& operation, TUserBreak_ProgBar& progress);
