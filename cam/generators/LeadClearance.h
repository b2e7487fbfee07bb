#pragma once
// How long a contour's lead-in and lead-out may be. A lead is made
// perpendicular to the pass where it starts or ends (TACurva::AddLeadInOut);
// in a passage about as wide as the tool, or where the pass starts beside a
// corner, a lead of the asked length would take the tool centre into the
// wall. A lead that keeps its distance from the drawn chains stays as asked;
// one that does not keeps its direction and shape and is made as long as
// fits (an arc lead with its radius).

#include "cam/curves/ACurva.h"
#include "cam/curves/BoxGrid.h"

#include <vector>

// The leads of a pass that fit.
struct TLeadFit {
    // The asked lengths, or the shorter ones that fit (0: no lead).
    double LeadInLength = 0.0;
    double LeadOutLength = 0.0;
};

// The drawn chains the leads keep clear of, found by their boxes: a lead
// looks only at the chains near the place it joins its pass. The chains
// are only referenced; they may be turned round meanwhile (their boxes
// stay), not changed otherwise.
class TLeadWalls {
public:
    explicit TLeadWalls(const TListaDiCurve& chains);

    // The chains but the one left out whose boxes lie within reach of the
    // point, in the order given (found is emptied first).
    void Near(const TVector2D& p, double reach, const TACurva* leftOut, std::vector<const TACurva*>& found) const;

private:
    std::vector<const TACurva*> m_Chains;
    TBoxGrid m_Grid;
};

// The leads asked by params, fitted to the pass (before they are added):
// every point of a lead keeps at least the clearance from the own chain
// and from each other chain of the walls or, when the pass itself comes
// nearer a chain where the lead joins it, that distance (a lead never
// brings the tool nearer the drawing than its pass already is). A lead
// never refuses its pass: whether the pass keeps its distance from its
// chain is the generator's to judge (the contour leaves out an open chain
// whose pass does not, before it fits leads). Leads of no length, of no
// known type, or on a pass without compensation are left as asked. A lead
// shorter than one unit of the last digit the post in force writes
// (PostInfo().LastDigit()) is left out, as asked or as fitted: written, it
// would go nowhere, and an arc would read as a full circle. Lengths in the
// drawing's unit.
TLeadFit FitLeads(const TACurva& pass, const TLeadInOutParams& params, const TACurva& ownChain,
                  const TLeadWalls& walls, double clearance);
