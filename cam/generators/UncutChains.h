#pragma once
// Where the tool does not fit: of a set of nested closed chains, those in
// whose region no curve of a toolpath lies. The chains are turned by their
// level as TListaCatene::OrientByNesting turns them (outlines
// counter-clockwise, islands clockwise); a chain's region is its inside
// less the insides of the chains within it, so a point belongs to the
// innermost chain that holds it.

#include "cam/toolpath/ToolpathCurves.h"

#include <cstddef>
#include <vector>

class TListaDiCurve;

// The indices of the chains that turn as asked (counter-clockwise: the
// outlines, inside which a pocket and an inside contour cut; clockwise: the
// islands, inside which an outside contour cuts) and bound an inside, whose
// regions hold no
// vertex of the curves (in XY). Each curve counts for the region of the
// first of its vertices that lies in the region of such a chain: a lead or
// an entry that reaches into a wall does not move it. Ascending.
std::vector<size_t> RegionsWithoutCurves(const TListaDiCurve& chains, bool counterClockwise,
                                         const TListaDiCurve3d& curves);
