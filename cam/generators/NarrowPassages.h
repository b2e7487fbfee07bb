#pragma once
// Passages of a pocket exactly as wide as the tool. Where two walls stand
// twice the offset distance apart (a groove or a slot one tool wide, the
// neck between two chambers) the area offset inward by that distance has no
// width: the tool centre may only run along a line, and the offset falls
// apart into pieces a chord long. Offset by a little less, the line stays a
// thin sliver in one piece; its boundary, within that little of the line,
// is the path along the passage.

#include "cam/curves/Area.h"

#include <memory>
#include <vector>

struct TNarrowPassages {
    // The offset without its passages (what is wider than the passages,
    // rounded by the slack), arcs fitted; null when the chains have no such
    // passage: the plain offset then stands.
    std::unique_ptr<TNcArea> Wide;
    // One closed path per passage, round its sliver once.
    std::vector<std::unique_ptr<TACurva>> Loops;
};

// The passages of the chains' area at the distance (the even-odd rule reads
// outlines and islands), the areas made at the tolerance. The paths along
// them run up to the slack nearer the walls than the distance: ten integer
// units of the areas (0.001 mm in a drawing in millimetres), the least
// sliver that the areas' cleaning keeps. A passage twice the slack or more
// narrower than twice the distance is none: the tool does not fit. Leaves
// AreaTolerance at the tolerance.
TNarrowPassages FindNarrowPassages(const TListaDiCurve& chains, double distance, double tolerance);
