#pragma once
// An arc move as the machine runs it, for the replays of the simulator and
// the stock-removal model: from the start point about the centre to the end
// point, clockwise or not, with Z running along the arc in step with the
// angle (a helix when the end height differs from the start's). An arc
// whose end lies on its start is one full turn (the arcs of the drawing,
// ArcGeometry.h, sweep nothing there).

#include "core/geometry/Points.h"

#include <vector>

struct TMachineArc {
    TVector3D Start, End;
    double CentreX = 0, CentreY = 0;
    double StartRadius = 0, EndRadius = 0;
    double StartAngle = 0;
    double Sweep = 0; // signed: positive counter-clockwise, at most one turn
    bool FullTurn = false;
};

// The arc from start to end about the centre's X-Y. End and start count as
// one point when both X and Y agree within the tolerance; then the arc is
// one full turn in its direction.
TMachineArc MachineArc(const TVector3D& start, const TVector3D& end, double centreX, double centreY, bool clockwise,
                       double tolerance);
// The same with the system tolerance of the settings.
TMachineArc MachineArc(const TVector3D& start, const TVector3D& end, double centreX, double centreY, bool clockwise);

// The points of the arc after its start, each chord within the chord
// tolerance of the arc (at most 200 chords), the last one the end point
// itself; Z and the radius change in step with the angle.
std::vector<TVector3D> MachineArcPoints(const TMachineArc& arc, double chordTolerance);

// The length the tool travels along the arc, Z included.
double MachineArcLength(const TMachineArc& arc);
