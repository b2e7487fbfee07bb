#pragma once
// How far offset curves keep from a closed outline, the outline filled as
// the even-odd rule fills it (the polygon library's reading, cam/curves/
// Area.h): the contour generator's check that an offset engine result runs
// on the side it was asked for and never nearer the outline than it may.

#include "cam/curves/ACurva.h"

class TArea;

// Whether every point of the area's curves lies at least clearance from the
// outline and inside its fill (inside) or outside it. The curves are looked
// at in steps of at most clearance / 2 along each segment, the outline's
// arcs as chords within 1e-4 of them; a curve that keeps the clearance
// there stays on the side of its start.
bool KeepsClearOfOutline(const TArea& offsets, const TACurva& outline, double clearance, bool inside);
