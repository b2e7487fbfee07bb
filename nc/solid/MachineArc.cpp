/*
 * Turns an arc move into the radii, start angle and signed sweep the replays need, then into chord
 * points or a travel length. Angles are measured about the centre. The start and end radii may
 * differ, and both the radius and Z move linearly with the angle.
 */
#include "nc/solid/MachineArc.h"

#include "core/geometry/ArcGeometry.h"
#include "core/geometry/Geometry.h"
#include "core/settings/AppConfig.h"

#include <algorithm>
#include <cmath>

TMachineArc MachineArc(const TVector3D& start, const TVector3D& end, double centreX, double centreY, bool clockwise,
                       double tolerance)
{
    TMachineArc arc;
    arc.Start = start;
    arc.End = end;
    arc.CentreX = centreX;
    arc.CentreY = centreY;
    const double sx = start.X - centreX, sy = start.Y - centreY;
    const double ex = end.X - centreX, ey = end.Y - centreY;
    arc.StartRadius = std::hypot(sx, sy);
    arc.EndRadius = std::hypot(ex, ey);
    arc.StartAngle = std::atan2(sy, sx);
    // Only X and Y are compared, so a helix that ends straight above its start counts as one whole
    // turn.
    arc.FullTurn = IsSameValueTol(start.X, end.X, tolerance) && IsSameValueTol(start.Y, end.Y, tolerance);
    if (arc.FullTurn) {
        arc.Sweep = clockwise ? -kTwoPi : kTwoPi;
        return arc;
    }
    // The raw difference may have either sign; one 2 pi correction sets the asked direction. For
    // example, clockwise from 0 to pi/2, the sweep becomes -3pi/2.
    double sweep = std::atan2(ey, ex) - arc.StartAngle; // (-2 pi, 2 pi)
    if (clockwise) {
        if (sweep > 0)
            sweep -= kTwoPi;
    } else if (sweep < 0) {
        sweep += kTwoPi;
    }
    arc.Sweep = sweep;
    return arc;
}

TMachineArc MachineArc(const TVector3D& start, const TVector3D& end, double centreX, double centreY, bool clockwise)
{
    return MachineArc(start, end, centreX, centreY, clockwise, AppConfig().SystemTol);
}

std::vector<TVector3D> MachineArcPoints(const TMachineArc& arc, double chordTolerance)
{
    const int n = ArcChordCount(arc.Sweep, std::max(arc.StartRadius, arc.EndRadius), chordTolerance);
    std::vector<TVector3D> points;
    points.reserve(static_cast<size_t>(n));
    // Points lie at fractions k/n of the sweep for k from 1 to n-1. The end is then appended
    // exactly, so the last point is arc.End itself; when n is at most 1, only the end is returned.
    for (int k = 1; k < n; ++k) {
        const double t = double(k) / n;
        const double a = arc.StartAngle + t * arc.Sweep;
        const double r = arc.StartRadius + t * (arc.EndRadius - arc.StartRadius);
        points.push_back({arc.CentreX + r * std::cos(a), arc.CentreY + r * std::sin(a),
                          arc.Start.Z + t * (arc.End.Z - arc.Start.Z)});
    }
    points.push_back(arc.End);
    return points;
}

double MachineArcLength(const TMachineArc& arc)
{
    // The radius changes little along an arc: its mean stands for it.
    const double planar = 0.5 * (arc.StartRadius + arc.EndRadius) * std::fabs(arc.Sweep);
    // Planar travel and Z rise combine like the unrolled helix: a radius of 10, a quarter turn and
    // a rise of 5 give hypot(15.71, 5), about 16.48.
    return std::hypot(planar, arc.End.Z - arc.Start.Z);
}
