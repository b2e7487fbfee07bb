#pragma once
// Passages of a pocket about as wide as the tool. Where two walls stand
// about twice the offset distance apart (a groove or a slot one tool wide,
// the neck between two chambers, a round pocket of the tool's size) the
// area offset inward by that distance has little or no width: the tool
// centre may only run along a line, and the offset falls apart into pieces
// a chord long, or into nothing. Offset by a little less (the slack), the
// line stays a thin sliver in one piece; its boundary, within the slack of
// the line, is the path along the passage.

#include "cam/curves/Area.h"

#include <memory>
#include <vector>

struct TNarrowPassages {
    // The offset by the distance without its passages (its pieces of some
    // width, as the plain offset gives them), arcs fitted; null when the
    // offset by the distance less the slack leaves nothing (then the plain
    // offset leaves nothing either).
    std::unique_ptr<TNcArea> Wide;
    // One closed path per passage: round its sliver once, along its middle
    // where it is a ring as wide as the tool, or along both edges of a
    // wider ring; and round each edge of a piece of the offset narrow on the
    // mean.
    std::vector<std::unique_ptr<TACurva>> Loops;
    // Some loop is a passage's; some is a narrow piece's.
    bool Passages = false;
    bool Narrow = false;
};

// The offset of the chains' area by the distance (the even-odd rule reads
// outlines and islands), with its passages, the areas made at the
// tolerance. The work is done at a resolution of its own, 0.0001 mm
// whatever the drawing's unit, and its lengths are lengths of the part: the
// paths along a passage run up to 0.0015 mm nearer the walls than the
// distance (the slack), and a passage is entered where its walls stand no
// more than 0.0015 mm closer than twice the distance; narrower, the tool
// does not fit. Leaves AreaTolerance at the tolerance.
TNarrowPassages FindNarrowPassages(const TListaDiCurve& chains, double distance, double tolerance);

// The first look, made on the pass's own offset in a millimetre frame
// (TMillimetreFrame): the area := the area offset inward by the distance,
// as TArea::OffsetClosed(-distance) makes it at AreaTolerance; true when it
// may hold a passage about as wide as the tool (FindNarrowPassages looks
// then): the offset by 0.005 mm less is not its pieces grown back but for
// the tips of sharp corners (each boundary weighed on its own), or, for
// bands of the step (0: rings, no bands), a piece narrow on the mean (a
// tenth of a millimetre) reaches across more than one band. A narrow piece
// in one piece is cut round by a ring as the finder would cut it.
bool OffsetMayHoldPassages(TArea& area, double distance, double bandStep);

// The finder's offset (its wide pieces and the edges of its narrow ones)
// holds the outlines and holes of the plain offset: as many curves, each
// turning the way of one of the other's, in a box within a hundredth of a
// millimetre of its box. Where it found no passage it differs from the
// plain offset by its chords and rounding only, unless it left out a
// fragment of a passage or the plain offset parted or joined pieces the
// finer work does not.
bool SameOutlines(const TNarrowPassages& found, const TArea& offset);
