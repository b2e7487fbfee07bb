#pragma once
// An outside measure of what a 2D toolpath cuts, in the tests' own
// geometry (no machining routine is used): the part is a set of closed
// loops of lines and arcs (an outline and its islands, read by the
// even-odd rule); the path is the list of cutting segments the tool centre
// follows. On a grid of square cells it finds the region the tool can
// reach (centres at least the tool radius from every wall, grown back by
// the radius), the cells of it that no tool disc along the path covers,
// and how close the tool centre comes to a wall.

#include "core/geometry/Points.h"

#include <vector>

namespace kbtest {

// A line from A to B, or an arc from A to B about C: counter-clockwise
// for kind 1, clockwise for kind -1.
struct TCutSeg {
    TVector2D A, B, C;
    int Kind = 0;
};
using TCutLoop = std::vector<TCutSeg>;

struct TCutReport {
    double ReachableArea = 0.0;
    double UncutArea = 0.0;
    // The largest connected piece of the uncut cells, and its centre.
    double LargestUncutPiece = 0.0;
    TVector2D LargestUncutAt;
    // The nearest a point of the path comes to a wall.
    double MinWallDistance = 1e300;
    TVector2D NearestToWall;
    // Points of the path outside the part or inside an island.
    int PointsOutside = 0;
    // Bands of the zig-zag (given by angle and step): the connected pieces
    // of the centres' region in a band that the path never enters.
    int PiecesWithoutPass = 0;
    TVector2D PieceWithoutPass; // a cell of the first one
    int Pieces = 0;
    double UncutPercent() const { return ReachableArea > 0 ? 100.0 * UncutArea / ReachableArea : 0.0; }
};

struct TCutCheck {
    double Radius = 3.0;
    double Cell = 0.05;
    // The centres may come this much nearer a wall than the radius: in a
    // passage as wide as the tool they lie on a line, which no grid samples.
    double CentreSlack = 0.0;
    // The bands to check: lines at this angle (degrees) and step, the first
    // on the lowest centre; a step of 0 checks none.
    double Angle = 0.0;
    double Step = 0.0;
};

double Distance(const TVector2D& p, const TCutSeg& s);
// Points along the segment, both ends included, at most the spacing apart.
std::vector<TVector2D> SamplePoints(const TCutSeg& s, double spacing);

TCutReport CheckCut(const std::vector<TCutLoop>& part, const std::vector<TCutSeg>& path, const TCutCheck& check);

// How near the tool centre comes to the walls (outline and islands) along
// the path, sampled at the spacing (in the drawing's unit), and its points
// outside the part or inside an island.
struct TClearance {
    double MinWallDistance = 1e300;
    TVector2D Nearest;
    int PointsOutside = 0;
};
TClearance CheckClearance(const std::vector<TCutLoop>& part, const std::vector<TCutSeg>& path, double spacing = 0.05);

// A move of a toolpath curve: in XY, with the Z at its two ends.
struct TCutMove {
    TCutSeg XY;
    double ZA = 0.0, ZB = 0.0;
};

// The entry of a curve that starts above its lowest Z: the moves down to
// that Z (a ramp's legs, a helix's turns) and the one move after them (the
// step that joins the entry to the rest, such as a helix's way back to its
// centre); Landing holds the points of these moves at the lowest Z, where
// the entry meets the pass. A curve that starts at its lowest Z has none.
struct TCutEntry {
    std::vector<TCutSeg> Moves;
    std::vector<TVector2D> Landing;
};
TCutEntry EntryOf(const std::vector<TCutMove>& curve);

// The distance from the point to the nearest wall of the part.
double WallDistance(const std::vector<TCutLoop>& part, const TVector2D& p);

} // namespace kbtest
