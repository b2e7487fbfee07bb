#pragma once
// Milling cutters and the drop of a cutter onto one triangle. A drop lowers
// the cutter along Z at a fixed X and Y until it first touches the triangle:
// the cutter location's Z only ever rises to the lowest height at which the
// tool touches nothing of the triangle below it. The triangle is tried on
// its facet, its three vertices and its three edges.
//
// Each cutter is a solid of revolution described by Height(r), the height of
// its profile above the tip at distance r from the axis, and Width(h), the
// radius of the profile at height h. The triangles and the locations are
// single precision; the cutter's lengths and the drop's geometry are double:
// whether a vertex or an edge is within the radius and the profile's height
// there are read from one distance in double, and only the tip's height and
// the contact are rounded to singles at the end.

#include "cam/drop/CutterPoint.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TTri;
class TDatiUtFresa;

// In the frame of an edge: the CL point at the origin, the edge at lateral
// distance d (the common y of P1 and P2, not beyond the radius), u along it.
struct TEdgeFramePoint {
    double U = 0.0;
    double D = 0.0;
    double Z = 0.0;
};

// The answer of an edge drop in the frame: the contact's u and the tip's z.
struct TEdgeDropResult {
    double U = 0.0;
    double Z = 0.0;
};

class TMillCutter {
public:
    virtual ~TMillCutter() = default;

    double Radius() const { return m_Radius; }
    double CornerRadius() const { return m_CornerRadius; }
    double Length() const { return m_Length; }

    // The square x +- R, y +- R of the location meets the triangle's box in
    // X and Y (touching counts).
    bool Overlaps(const TCLPoint& cl, const TTri& triangle) const;
    // Raises cl onto the triangle; true when it was lifted. Nothing happens
    // when cl is not below the triangle's highest point.
    bool DropOnTriangle(TCLPoint& cl, const TTri& triangle) const;

    bool VertexDrop(TCLPoint& cl, const TTri& triangle) const;
    bool EdgeDrop(TCLPoint& cl, const TTri& triangle) const;
    virtual bool FacetDrop(TCLPoint& cl, const TTri& triangle) const;
    virtual TEdgeDropResult EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const = 0;
    // A distance beyond the radius reads as the radius (the profile's top
    // at the rim), a height below the tip as the tip: whether something is
    // within reach is the caller's to decide, on the distance it passes.
    virtual double Height(double r) const = 0;
    virtual double Width(double h) const = 0;

protected:
    TMillCutter(double radius, double cornerRadius, double length)
        : m_Radius(radius), m_CornerRadius(cornerRadius), m_Length(length) {}

    // The facet drop of the cutters whose lowest facet contact is one point
    // of a torus (flat, ball and bull nose are its degenerate cases).
    bool FacetDropByNormal(TCLPoint& cl, const TTri& triangle) const;

    double m_Radius;
    double m_CornerRadius;
    double m_Length;
};

class TCutterPiatto : public TMillCutter {
public:
    TCutterPiatto(double radius, double length);
    TEdgeDropResult EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const override;
    double Height(double r) const override;
    double Width(double h) const override;
};

class TCutterToroidale : public TMillCutter {
public:
    TCutterToroidale(double radius, double cornerRadius, double length);
    TEdgeDropResult EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const override;
    double Height(double r) const override;
    double Width(double h) const override;

private:
    double m_R1; // radius of the ring of corner centres
};

class TCutterSferico : public TMillCutter {
public:
    TCutterSferico(double radius, double length);
    TEdgeDropResult EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const override;
    double Height(double r) const override;
    double Width(double h) const override;
};

// A cone about its axis: flat across the tip out to the tip radius t, then
// the flank at alpha from the axis, r = t + h tan(alpha), up to the radius,
// reached at the height H = (R - t) / tan(alpha). A tip radius of 0 is a
// cone with its point at the tip.
class TCutterConico : public TMillCutter {
public:
    TCutterConico(double radius, double angleDeg, double length, double tipRadius = 0.0);
    bool FacetDrop(TCLPoint& cl, const TTri& triangle) const override;
    TEdgeDropResult EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const override;
    double Height(double r) const override;
    double Width(double h) const override;

    float Alpha() const { return m_Alpha; }
    double ConeHeight() const { return m_ConeHeight; }
    double TipRadius() const { return m_TipRadius; }

private:
    float m_Alpha; // radians
    double m_TanAlpha;
    double m_TipRadius;
    double m_ConeHeight; // H, where the flank reaches the radius
};

// Raises cl onto the triangles, sorted highest top first: each is tried
// that can still lift it (its top less the cutter's height at the distance
// of its box lies above cl, within a margin for the rounding of the drop),
// none after the first whose top is not above cl.
void DropOnHighestFirst(const TMillCutter& cutter, const std::vector<const TTri*>& triangles, TCLPoint& cl);

// The cutter of a mill record: its ToolType (0 flat, 1 bull nose, 2 ball,
// 3 cone), Diameter, CornerRadius, ToolAngle (degrees from the tool's
// axis), TipDiameter (cone) and ToolLength. A bull nose whose corner radius
// is within the system tolerance of 0 is a flat end mill, and one within
// the tolerance of the radius a ball. Raises ECADSysException, with the
// text of MillCutterRefusal, for a record that has no cutter shape.
std::unique_ptr<TMillCutter> CreateMillCutter(const TDatiUtFresa& tool);

// Why the record has no cutter shape for 3D machining, in the user's
// language and naming the value: a tool type other than flat, bull nose,
// ball and cone (drill point, undefined), a diameter that is not positive,
// a corner radius beyond the radius, a cone angle outside 0..90 degrees
// from the axis or a cone tip not smaller than the diameter. None when it
// has one.
std::optional<std::string> MillCutterRefusal(const TDatiUtFresa& tool);
