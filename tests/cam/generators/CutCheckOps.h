#pragma once
// The parts of the cut checks drawn as chains, and toolpaths read back as
// the moves the checks measure.

#include "cam/chains/Catena.h"
#include "cam/ops/OpManager.h"
#include "tests/cam/generators/CutCheck.h"

#include <memory>
#include <vector>

namespace kbtest {

inline TCutSeg Line(const TVector2D& a, const TVector2D& b)
{
    return {a, b, {}, 0};
}

inline TCutSeg Arc(const TVector2D& a, const TVector2D& b, const TVector2D& c, int kind = 1)
{
    return {a, b, c, kind};
}

inline TCutLoop CircleLoop(double cx, double cy, double r)
{
    return {Arc({cx + r, cy}, {cx - r, cy}, {cx, cy}), Arc({cx - r, cy}, {cx + r, cy}, {cx, cy})};
}

// The chain of a loop, as drawn.
inline std::unique_ptr<TCatena> ChainOf(const TCutLoop& loop)
{
    auto c = std::make_unique<TCatena>();
    c->AddVertex(TAVertice::CreateAt(loop.front().A, 0));
    for (const TCutSeg& s : loop)
        c->AddVertex(s.Kind == 0 ? TAVertice::CreateAt(s.B, 0) : TAVertice::CreateFull(s.Kind, s.B, s.C, 0));
    c->Closed = 1;
    c->ID = GestioneID().NextID();
    return c;
}

// The moves of a toolpath curve in XY.
inline std::vector<TCutSeg> PathOf(const TCurva3d& curve)
{
    std::vector<TCutSeg> path;
    for (size_t i = 1; i < curve.Vertices.size(); ++i) {
        const TAVertice3d& from = curve.Vertices[i - 1];
        const TAVertice3d& to = curve.Vertices[i];
        path.push_back(
            {{from.EndPoint.X, from.EndPoint.Y}, {to.EndPoint.X, to.EndPoint.Y}, {to.Centre.X, to.Centre.Y}, to.Kind});
    }
    return path;
}

// Every move of the toolpath in XY.
inline std::vector<TCutSeg> PathOf(const TOpManagerField& op)
{
    std::vector<TCutSeg> path;
    for (const auto& curve : op.Toolpaths) {
        const std::vector<TCutSeg> moves = PathOf(*curve);
        path.insert(path.end(), moves.begin(), moves.end());
    }
    return path;
}

} // namespace kbtest
