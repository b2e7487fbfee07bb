#pragma once
// The parts the 2D generator tests stand on, as loops of the cut checks:
// the pocket coverage's shapes (in millimetres), the passages a hair off
// the tool's width (w wide, in the drawing's unit: u drawing units per mm)
// and a part scaled into another unit.

#include "tests/cam/generators/CutCheckOps.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace kbtest {

// 40 x 12, half circles at both ends.
inline std::vector<TCutLoop> RoundEndedSlot()
{
    return {{Line({6, 0}, {34, 0}), Arc({34, 0}, {34, 12}, {34, 6}), Line({34, 12}, {6, 12}),
             Arc({6, 12}, {6, 0}, {6, 6})}};
}

// 17 x 12: straight sides on a round lower body.
inline std::vector<TCutLoop> RoundBottom()
{
    return {{Line({17, 12}, {0, 12}), Line({0, 12}, {0, 8.5}), Arc({0, 8.5}, {17, 8.5}, {8.5, 8.5}),
             Line({17, 8.5}, {17, 12})}};
}

// Ten points on radius 20, the notches between them on radius 10.
inline std::vector<TCutLoop> Star()
{
    TCutLoop loop;
    std::vector<TVector2D> corners;
    for (int k = 0; k < 20; ++k) {
        const double a = std::numbers::pi / 2 + k * std::numbers::pi / 10;
        const double r = k % 2 == 0 ? 20.0 : 10.0;
        corners.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (size_t k = 0; k < corners.size(); ++k)
        loop.push_back(Line(corners[k], corners[(k + 1) % corners.size()]));
    return {loop};
}

inline std::vector<TCutLoop> RoundWithIslands()
{
    return {CircleLoop(0, 0, 30), CircleLoop(-12, 4, 6), CircleLoop(12, -6, 5), CircleLoop(6, 17, 4)};
}

// 40 x 30 with corner fillets of 1, a bump of radius 1 on the bottom wall
// and a notch of radius 1 in the top one: with a 6 mm tool at step 3 the
// top wall's offset lies on a band line and only a tip reaches above it.
inline std::vector<TCutLoop> NotchedRectangle()
{
    return {{Line({1, 0}, {14, 0}), Arc({14, 0}, {16, 0}, {15, 0}, -1), Line({16, 0}, {39, 0}),
             Arc({39, 0}, {40, 1}, {39, 1}), Line({40, 1}, {40, 29}), Arc({40, 29}, {39, 30}, {39, 29}),
             Line({39, 30}, {26, 30}), Arc({26, 30}, {24, 30}, {25, 30}), Line({24, 30}, {1, 30}),
             Arc({1, 30}, {0, 29}, {1, 29}), Line({0, 29}, {0, 1}), Arc({0, 1}, {1, 0}, {1, 1})}};
}

// 70 x 30 with slots 0.5, 2, 4 and 7 wide and 15 deep from the top wall:
// teeth whose walls run along the passes at 90 degrees.
inline std::vector<TCutLoop> Comb()
{
    TCutLoop loop{Line({0, 0}, {70, 0}), Line({70, 0}, {70, 30})};
    TVector2D at{70, 30};
    for (const auto& [centre, width] : {std::pair{56.0, 7.0}, {42.0, 4.0}, {28.0, 2.0}, {14.0, 0.5}}) {
        const std::vector<TVector2D> corners{
            {centre + width / 2, 30}, {centre + width / 2, 15}, {centre - width / 2, 15}, {centre - width / 2, 30}};
        for (const TVector2D& p : corners) {
            loop.push_back(Line(at, p));
            at = p;
        }
    }
    loop.push_back(Line(at, {0, 30}));
    loop.push_back(Line({0, 30}, {0, 0}));
    return {loop};
}

// 40 x 4, half circles at both ends.
inline std::vector<TCutLoop> NarrowSlot()
{
    return {{Line({2, 0}, {38, 0}), Arc({38, 0}, {38, 4}, {38, 2}), Line({38, 4}, {2, 4}), Arc({2, 4}, {2, 0}, {2, 2})}};
}

// The passages, w wide, in the drawing's unit (u: drawing units per mm).
inline std::vector<TCutLoop> PassageSlot(double w, double u)
{
    const double l = 40 * u;
    return {{Line({0, 0}, {l, 0}), Line({l, 0}, {l, w}), Line({l, w}, {0, w}), Line({0, w}, {0, 0})}};
}

inline std::vector<TCutLoop> Groove(double w, double u)
{
    const double inner = 20 * u;
    return {CircleLoop(0, 0, inner + w), CircleLoop(0, 0, inner)};
}

inline std::vector<TCutLoop> RoundPocket(double w, double)
{
    return {CircleLoop(0, 0, w / 2)};
}

// A part round the corners (mm); at x = 20 to 30 it is w wide at mid-height,
// where the Y of -1 and -2 stand for the lower and the upper wall.
inline std::vector<TCutLoop> Chambered(double w, double u, std::vector<TVector2D> corners)
{
    const double lo = 10 * u - w / 2, hi = 10 * u + w / 2;
    for (TVector2D& p : corners) {
        if (p.Y == -1)
            p.Y = lo;
        else if (p.Y == -2)
            p.Y = hi;
        else
            p.Y *= u;
        p.X *= u;
    }
    TCutLoop loop;
    for (size_t k = 0; k < corners.size(); ++k)
        loop.push_back(Line(corners[k], corners[(k + 1) % corners.size()]));
    return {loop};
}

// Two 20 x 20 chambers 10 apart, joined at mid-height by a neck w wide.
inline std::vector<TCutLoop> Neck(double w, double u)
{
    return Chambered(w, u, {{0, 0}, {20, 0}, {20, -1}, {30, -1}, {30, 0}, {50, 0},
                            {50, 20}, {30, 20}, {30, -2}, {20, -2}, {20, 20}, {0, 20}});
}

// A 20 x 20 chamber with a slot w wide and 10 long leading out of it.
inline std::vector<TCutLoop> Spur(double w, double u)
{
    return Chambered(w, u, {{0, 0}, {20, 0}, {20, -1}, {30, -1}, {30, -2}, {20, -2}, {20, 20}, {0, 20}});
}

// A 40 x 30 pocket with an island w above its lower wall at x = 20: a
// round one of radius 8, or a 20 x 10 block (the gap a slot 20 long).
inline std::vector<TCutLoop> IslandGap(double w, double u, bool round)
{
    const double width = 40 * u, height = 30 * u;
    std::vector<TCutLoop> part{{Line({0, 0}, {width, 0}), Line({width, 0}, {width, height}),
                                Line({width, height}, {0, height}), Line({0, height}, {0, 0})}};
    if (round) {
        part.push_back(CircleLoop(20 * u, w + 8 * u, 8 * u));
    } else {
        const double x0 = 10 * u, x1 = 30 * u, y0 = w, y1 = w + 10 * u;
        part.push_back({Line({x0, y0}, {x1, y0}), Line({x1, y0}, {x1, y1}), Line({x1, y1}, {x0, y1}),
                        Line({x0, y1}, {x0, y0})});
    }
    return part;
}

// The part with every point (and arc centre) times the factor.
inline std::vector<TCutLoop> Scaled(std::vector<TCutLoop> part, double factor)
{
    for (TCutLoop& loop : part) {
        for (TCutSeg& s : loop) {
            for (TVector2D* p : {&s.A, &s.B, &s.C})
                *p = {p->X * factor, p->Y * factor};
        }
    }
    return part;
}

} // namespace kbtest
