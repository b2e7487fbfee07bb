#pragma once
// The check the 3D finishing runs on a straight move between two dropped
// points: the move must leave the surface the cutter's drop describes uncut
// within the gouge limit, measured across the move in its vertical plane.
//
// The drop along a move is the highest of the drops onto single triangles,
// each concave where its triangle is within the cutter's reach: between two
// tried points it can rise above the move only at the top of one such piece
// (a crease, a rounded top) or where a triangle comes into reach (a jump).
// The check tries the drop at points along the move, a step apart, against
// the triangles that could reach above it (the suspects), and bounds what
// lies between them: the lines through the points on either side of a
// crease, the halves of a jump until the move rises too little within one
// to matter, the point where a triangle that only the rim reaches comes
// nearest, and the sag of a rounded drop along its curve.
//
// Its limits are lengths on the machine: given in millimetres and turned
// into the drawing's unit by Lengths, in one place.

#include "cam/drop/CutterPoint.h"

class TKDTree;
class TMillCutter;
class TTri;

class TStretchCheck {
public:
    // The deepest a straight move may cut into the surface, and the
    // shortest XY length a stretch is split to when it cuts deeper: such a
    // stretch is run at the height of the highest drop under it instead.
    static constexpr double kGougeLimitMm = 0.01;
    static constexpr double kFinestStretchMm = 0.01;

    // The check's lengths in the drawing's unit.
    struct TLengths {
        double GougeLimit;    // kGougeLimitMm
        double FinestStretch; // kFinestStretchMm
        double StepMin;       // the bounds of the step between tried points
        double StepMax;
        double RimSlack; // how far inside the radius a contact still lies at the rim
    };
    static TLengths Lengths(double mmPerUnit);

    // The triangles' tree and the cutter stay the caller's; minSampling is
    // the sampling's shortest step, below which every point is tried.
    TStretchCheck(const TKDTree& tree, const TMillCutter& cutter, const TLengths& lengths, double minSampling);

    // The largest step between the points the check tries, from the
    // cutter's shape: the sag of a drop rounded by the cutter's corner over
    // it stays within a quarter of the limit.
    double Step() const;
    // The stretch is at most this long: below it a stretch that cuts is
    // lifted, not split.
    double Finest() const;

    // The straight move cs-ce (cm the drop at its middle; all three dropped
    // from the level) leaves the surface uncut within the gouge limit.
    // top := the highest drop seen, at least the higher end.
    bool Clear(const TCLPoint& cs, const TCLPoint& cm, const TCLPoint& ce, float level, float& top) const;

    // Where the move a + u d, u in 0..1, comes nearest the XY box of t, and
    // how near; false (neither set) when it crosses the box grown by grow
    // on every side.
    static bool NearestOnMove(const TTri& t, double ax, double ay, double dx, double dy, double grow, double& u,
                              double& distance);

    const TKDTree& Tree() const { return m_Tree; }
    const TMillCutter& Cutter() const { return m_Cutter; }
    const TLengths& Limits() const { return m_Lengths; }

private:
    const TKDTree& m_Tree;
    const TMillCutter& m_Cutter;
    TLengths m_Lengths;
    double m_MinSampling;
};
