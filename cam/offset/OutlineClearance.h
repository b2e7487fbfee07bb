#pragma once
// How far offset curves keep from a closed outline, the outline filled as
// the even-odd rule fills it (the polygon library's reading, cam/curves/
// Area.h): the contour generator's check that an offset engine result runs
// on the side it was asked for and never nearer the outline than it may.
// And how far they keep from a chain by distance alone: the check of an
// open chain's passes, which have no side of a fill to keep.

#include "cam/curves/ACurva.h"

class TArea;

// Whether every point of the area's curves lies at least clearance from the
// outline and inside its fill (inside) or outside it. The curves are looked
// at in steps of at most clearance / 2 along each segment, the outline's
// arcs as chords within 1e-4 of them; a curve that keeps the clearance
// there stays on the side of its start.
bool KeepsClearOfOutline(const TArea& offsets, const TACurva& outline, double clearance, bool inside);

// Whether every point of the area's curves lies at least clearance from
// every point of the chain (open or closed; no side asked). The least
// distance of each pair of segments is measured exactly, lines and arcs
// alike; only pairs whose boxes lie within the clearance are measured.
bool KeepsDistanceFromChain(const TArea& offsets, const TACurva& chain, double clearance);
