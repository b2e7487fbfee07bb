#pragma once
// How long a contour's lead-in and lead-out may be. A lead is made
// perpendicular to the pass where it starts or ends (TACurva::AddLeadInOut);
// in a passage about as wide as the tool, or where the pass starts beside a
// corner, a lead of the asked length would take the tool centre into the
// wall. A lead that keeps its distance from the drawn chains stays as asked;
// one that does not keeps its direction and shape and is made as long as
// fits (an arc lead with its radius).

#include "cam/curves/ACurva.h"

#include <vector>

// The leads of a pass that fit.
struct TLeadFit {
    // The pass starts (or ends, where a lead-out is asked) nearer its own
    // chain than the clearance allows: not even a lead of no length fits.
    bool Refused = false;
    // The asked lengths, or the shorter ones that fit (0: no lead).
    double LeadInLength = 0.0;
    double LeadOutLength = 0.0;
};

// The leads asked by params, fitted to the pass (before they are added):
// every point of a lead keeps at least the clearance from the own chain,
// and from each other chain at least the clearance or, when the pass itself
// comes nearer that chain where the lead joins it, that distance (a lead
// never brings the tool nearer the drawing than its pass already is).
// Leads of no length, of no known type, or on a pass without compensation
// are left as asked. Lengths in the drawing's unit.
TLeadFit FitLeads(const TACurva& pass, const TLeadInOutParams& params, const TACurva& ownChain,
                  const std::vector<const TACurva*>& otherChains, double clearance);
