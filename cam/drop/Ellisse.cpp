/*
 * Finds where an ellipse, offset along its scaled normal, meets y = 0, and places the result along
 * an edge. Positions on the ellipse are kept as a diamond angle d in [0, 4) together with the unit
 * direction (S, T) it maps to. Solve brackets the zero of Error (the offset point's y) over d in
 * [0, 3] with Brent's method. FindSecond then looks for a mirrored position that fits as well.
 * ChooseHigher, which needs Solve to have run first, keeps the candidate whose centre lands
 * highest on the edge p1-p2.
 */
#include "cam/drop/Ellisse.h"

#include <cmath>
#include <utility>

void TEllissePosition::SetDiangle(double d)
{
    // An infinite d would never leave the wrap loops below; NaN would slip through them. Both
    // become 0.
    if (!std::isfinite(d))
        d = 0.0;
    while (d < 0.0)
        d += 4.0;
    while (d >= 4.0)
        d -= 4.0;
    D = d;
    // (x, y) walks the diamond |x| + |y| = 1 and is then made unit. For example, d = 1.5 gives
    // (-0.5, 0.5), which becomes (-0.707, 0.707).
    const double x = d < 2.0 ? 1.0 - d : d - 3.0;
    const double y = d <= 1.0 ? d : (d < 3.0 ? 2.0 - d : d - 4.0);
    const double len = std::hypot(x, y);
    S = x / len;
    T = y / len;
}

TEllisse::TEllisse(double centreY, double a, double b, double offset)
    : CentreY(centreY), A(a), B(b), Offset(offset)
{
}

void TEllisse::OffsetPoint(const TEllissePosition& p, double& x, double& y) const
{
    double nx = B * p.S;
    double ny = A * p.T;
    const double len = std::hypot(nx, ny);
    // A zero direction is left as zero, so the point gets no offset instead of becoming NaN.
    if (len > 0.0) {
        nx /= len;
        ny /= len;
    }
    x = PointX(p) + Offset * nx;
    y = PointY(p) + Offset * ny;
}

double TEllisse::Error(const TEllissePosition& p) const
{
    double x, y;
    OffsetPoint(p, x, y);
    return y;
}

int TEllisse::Solve()
{
    constexpr double kExact = 1e-10;
    TEllissePosition p, q;
    p.SetDiangle(0.0);
    q.SetDiangle(3.0);
    int iterations = 0;
    // An exact zero at either end of the bracket is taken as it is, and Solve then reports 0
    // iterations.
    if (std::fabs(Error(p)) < kExact) {
        Solution1 = p;
    } else if (std::fabs(Error(q)) < kExact) {
        Solution1 = q;
    } else {
        // Brent's zero finder on the diamond angle over [0, 3], where the
        // error runs from d (>= 0) down to d - R (<= 0). The classic
        // algorithm ends once the bracket is within 2 eps |x| + tau; the
        // iteration cap only guards against an error function that is not
        // continuous through rounding.
        constexpr double eps = 3e-16;
        constexpr double tau = 1e-10;
        const auto f = [this](double d) {
            TEllissePosition e;
            e.SetDiangle(d);
            return Error(e);
        };
        double a = 0.0, b = 3.0;
        double fa = f(a), fb = f(b);
        double c = a, fc = fa, dd = b - a, e = dd;
        for (; iterations < kMaxIterations; ++iterations) {
            // Keeps b and c on opposite sides of the zero, so the root always lies between them.
            if ((fb > 0.0) == (fc > 0.0)) {
                c = a;
                fc = fa;
                dd = e = b - a;
            }
            // b becomes the point with the smaller error, the best estimate so far.
            if (std::fabs(fc) < std::fabs(fb)) {
                a = b;
                b = c;
                c = a;
                fa = fb;
                fb = fc;
                fc = fa;
            }
            const double tol = 2.0 * eps * std::fabs(b) + tau;
            const double m = 0.5 * (c - b);
            if (std::fabs(m) <= tol || fb == 0.0)
                break;
            // Falls back to bisection when the step before last was too small or did not reduce
            // the error.
            if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
                dd = e = m;
            } else {
                double s = fb / fa, pp, qq;
                // With only two distinct points this is a secant step; otherwise it is inverse
                // quadratic interpolation through a, b and c.
                if (a == c) {
                    pp = 2.0 * m * s;
                    qq = 1.0 - s;
                } else {
                    const double qa = fa / fc, r = fb / fc;
                    pp = s * (2.0 * m * qa * (qa - r) - (b - a) * (r - 1.0));
                    qq = (qa - 1.0) * (r - 1.0) * (s - 1.0);
                }
                if (pp > 0.0)
                    qq = -qq;
                else
                    pp = -pp;
                // The interpolated step is kept only when it stays well inside the bracket and is
                // under half the step before last; otherwise the method bisects.
                if (2.0 * pp < std::min(3.0 * m * qq - std::fabs(tol * qq), std::fabs(e * qq))) {
                    e = dd;
                    dd = pp / qq;
                } else {
                    dd = e = m;
                }
            }
            a = b;
            fa = fb;
            // The step is at least tol, so each pass evaluates a new point.
            b += std::fabs(dd) > tol ? dd : (m > 0.0 ? tol : -tol);
            fb = f(b);
        }
        // At the iteration cap, b is still the best point found.
        Solution1.SetDiangle(b);
    }
    FindSecond();
    Chosen = &Solution1;
    return iterations;
}

void TEllisse::FindSecond()
{
    const double e1 = std::fabs(Error(Solution1));
    const double s = Solution1.S, t = Solution1.T;
    // Mirrors of Solution1 across the axes. The first one that is distinct and fits no worse than
    // Solution1 (within 1e-10) wins; if none does, Solution2 equals Solution1.
    const std::pair<double, double> candidates[3] = {{s, -t}, {-s, t}, {-s, -t}};
    for (const auto& [cs, ct] : candidates) {
        TEllissePosition c;
        c.SetST(cs, ct);
        if (std::fabs(Error(c)) < e1 + 1e-10 && (std::fabs(cs - s) > 1e-8 || std::fabs(ct - t) > 1e-8)) {
            Solution2 = c;
            return;
        }
    }
    Solution2 = Solution1;
}

void TEllisse::ChooseHigher(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2)
{
    const double du = p2.U - p1.U;
    double bestU = 0.0, bestZ = 0.0;
    bool first = true;
    for (const TEllissePosition* sol : {&Solution1, &Solution2}) {
        double ox, oy;
        // About the centre (0, d): the offset point's x is its shift from u 0.
        const double saveX = CentreX;
        // The offset is taken about x 0 and CentreX is restored at once, so the loop leaves the
        // ellipse as it found it.
        CentreX = 0.0;
        OffsetPoint(*sol, ox, oy);
        CentreX = saveX;
        // tau puts the centre at u = -ox on the edge, and z is interpolated linearly between p1
        // and p2.
        const double tau = (-ox - p1.U) / du;
        const double u = p1.U + tau * du;
        const double z = p1.Z + tau * (p2.Z - p1.Z);
        // Strictly greater, so Solution1 wins a tie.
        if (first || z > bestZ) {
            bestU = u;
            bestZ = z;
            Chosen = sol;
            first = false;
        }
    }
    CentreX = bestU;
    CentreZ = bestZ;
}
