#pragma once
// TContorno: the contour, and the letters whose chains come from text
// labels. Without compensation the chains themselves are cut; otherwise
// every chain is offset pass by pass (clipping library or the own offset
// engine), or all chains together as nested areas (outlines and islands).
// TCiclo: the drilling cycle, one curve of hole positions per point chain,
// each distinct point drilled once.

#include "cam/generators/Generator2D.h"
#include "cam/generators/LeadClearance.h"

#include <memory>
#include <string_view>

class TContorno : public TBaseOperazione2D {
public:
    using TBaseOperazione2D::TBaseOperazione2D;

    // Appends the toolpath to the operation. False, with nothing appended,
    // when the own offset engine was broken off by the user or its offset of
    // a closed chain would come nearer the outline than the offset or run
    // on the part's side (after a message naming the chain), or the nested
    // mode met an open chain (after its message); the other modes run to
    // their end whatever the break request says. The engine offsets a
    // closed chain that touches or crosses itself as the clipping library
    // does. Leads are shortened where they would cut into the part; a lead
    // never ends the run. A closed chain (nested: a region) the tool does not
    // fit inside gives nothing and is noted in UncutChains, and so does an
    // open chain a pass of which would come nearer it than the last pass's
    // distance less the chain tolerance (the pass folds back onto the chain
    // where the tool does not fit), whether or not leads are asked.
    bool Calculate();

private:
    void AlongChains();
    bool PerChain();
    bool Nested();
    // The emitters of a chain's pass.
    void EmitClosedOffsets(const TACurva& chain, TListaDiCurve3d& pass);
    void EmitEngineOffsets(const TACurva& chain, TListaDiCurve3d& pass);
    void EmitOpenOffsets(const TACurva& chain, TListaDiCurve3d& pass);
    // Adds the leads to the pass curve of the chain, each as long as asked
    // or as long as keeps the tool centre out of the part (LeadClearance.h:
    // the clearance is the last pass's distance less the chain tolerance).
    void AddFittedLeads(TACurva& curve, const TACurva& chain);
    // Shows the error naming the chain (its number in the chain list) and
    // ends the run with nothing appended.
    bool RefuseChain(std::string_view message, int number);

    // The operation's chains the leads keep clear of, made at the first lead.
    std::unique_ptr<TLeadWalls> m_LeadWalls;
};

// The tag of the main curve of a chain's closed offsets (low byte), by the
// number of passes of the chain.
int16_t MainCurveTag(int32_t passCount);
// The high byte of that main curve's tag (the nested mode, which never
// compensates, keeps its pass numbers there): with one pass the main curve
// and the islands share the low byte 1, and only the mark tells the curve
// that carries the compensation code once the document is read back.
constexpr int16_t kMainCurveMark = 0x0100;
// The cutter-compensation code of that main curve: G41 or G42 by the
// compensation side, swapped when the chains run reversed; 0 when the
// operation does not emit them.
int16_t ClosedOffsetCompCode(const TParametriOperazione& p, bool directionReversed);
// The document keeps no compensation code with the toolpath curves: a
// contour read back gets them again from what it keeps (parameters, chain
// direction, curve tags), by the rule the contour generator sets them with:
// on the marked main curves, or, in a document written before the mark,
// on every curve of the main curve's tag.
void RestoreCompCodes(TOpManagerField& op);

class TCiclo : public TBaseOperazione2D {
public:
    using TBaseOperazione2D::TBaseOperazione2D;

    // One drill curve per chain, in order, of the chain's points that no
    // earlier point of the operation equals within the system tolerance (a
    // chain left without a point makes none); always true.
    bool Calculate();
};
