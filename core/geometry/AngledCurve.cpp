/*
 * Builds the angle sweeps of the circular and elliptical arcs and their Assign from a closed
 * curve. TAngleSweep fixes the step once from the two angles. EachPoint takes cosines and sines
 * from a per-thread TSweepTable when KeptTable returns one, and otherwise computes each point.
 */
#include "core/geometry/AngledCurve.h"

#include "core/entities/Ellipse2D.h"
#include "core/entities/Frame2D.h"
#include "core/geometry/Geometry.h"

#include <cmath>

TAngleSweep::TAngleSweep(int n, double startAngle, double endAngle, double cx, double cy, double a, double b,
                         bool counterClockwise)
    : m_N(n), m_Start(startAngle), m_End(endAngle),
      m_Step((startAngle < endAngle ? endAngle - startAngle : kTwoPi - startAngle + endAngle) / n),
      m_Sign(counterClockwise ? 1.0 : -1.0), m_Cx(cx), m_Cy(cy), m_A(a), m_B(b)
{
}

const TSweepTable* TAngleSweep::KeptTable() const
{
    // Each thread has its own table; a null result sends EachPoint back to Point(k).
    thread_local TSweepTable table;
    return table.Find(m_Start, m_Step, m_N, false);
}

void AddAngleSweep(TPointsSet2D& profile, int n, double startAngle, double endAngle, double cx, double cy, double a,
                   double b, bool counterClockwise)
{
    const TAngleSweep sweep(n, startAngle, endAngle, cx, cy, a, b, counterClockwise);
    sweep.EachPoint([&profile](const TPoint2D& p) { profile.Add(p); });
}

bool AssignFullTurnFromClosedCurve(TPointsSet2D& points, const TGraphicObject& source, double& startAngle,
                                   double& endAngle, const std::function<void(int, double)>& placeAnglePoint)
{
    if (!dynamic_cast<const TEllipse2D*>(&source) && !dynamic_cast<const TFrame2D*>(&source))
        return false;
    // Events stay off until return, so the copy and additions below raise none.
    TQuietPoints quiet(points);
    CopyPointsRange(points, static_cast<const TPrimitive2D&>(source).Points(), 0, 1);
    startAngle = 0.0;
    endAngle = kTwoPi;
    // Only an arc left with just the two corners gets its angle points here.
    if (points.Count() == 2) {
        points.EnsureCapacity(4);
        points.Add(Point2D(0.0, 0.0));
        points.Add(Point2D(0.0, 0.0));
        placeAnglePoint(2, 0.0);
        placeAnglePoint(3, 0.0);
    }
    return true;
}
