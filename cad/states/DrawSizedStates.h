#pragma once
// TQV_40DrawSizedPrimitive: draws a point, line, rectangle, circle (centre,
// then radius point) or closed ellipse (two box corners) with one click per
// control point of the prototype in its TQV_40DrawSizedPrimitiveParam.
//
// - Each click takes the snapped cursor point into the entity's own
//   coordinates; from the second point on, the program's ortho mode squares
//   it against the point before (when the parameter allows it).
// - The first click puts every control point there; later clicks fix the
//   current point. Between clicks the next point follows the cursor and the
//   entity is shown as the drag object (a point entity follows the cursor
//   from the start).
// - The last click adds the entity to the document with one undo step of a
//   new object and ends the command. Accept adds it as it stands, with its
//   following point at the last cursor position, once at least one click
//   was taken; before that, accept is ignored (there is nothing to add).
// - No entity without a size is added: a line of no length, a circle of no
//   radius, a rectangle or closed ellipse without width or height. A last
//   click or an accept that would add one is ignored and the prompt says
//   why; the command waits for the point again.
// - A line with its start point takes its end point typed into the End
//   point row of the properties panel (user event PointTyped): the end is
//   put there and stays there, whatever the pointer does, until a click
//   puts it elsewhere; Accept adds the line with it.
// - With an after-state named in the parameter, the finished entity is not
//   added: the after-state receives it in the parameter.
// - Cancel frees the entity and the parameter and ends the command; nothing
//   is added and no undo step recorded.
//
// A parameter of another class (or without prototype) raises
// ECADSysException "TQV2D_DrawSizedPrimitiveParam: Invalid param".

#include "cad/states/DrawStateParams.h"
#include "cad/states/DrawingState.h"

#include <string_view>

class TQV_40DrawSizedPrimitive : public TQV_40DrawingState {
public:
    static constexpr std::string_view ClassName = "TQV_40DrawSizedPrimitive";
    TQV_40DrawSizedPrimitive(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState);
    // The panel's End point row is closed again.
    ~TQV_40DrawSizedPrimitive() override;
    bool HandleEvent(const TCADEvent& event, TCADStateClass& nextState) override;

private:
    TQV_40DrawSizedPrimitiveParam& SizedParam() const;
    // The snapped point in the entity's coordinates, squared against
    // control point k - 1 when ortho applies; s is the snapped point.
    TPoint2D TakePoint(TPoint2D& s) const;
    // The entity is complete (or accepted): to the after-state, or added.
    void Finish(TCADStateClass& nextState);
    // The end point typed into the panel, for a line with its start point.
    void TakeTypedEndPoint();

    // The line's end point was typed and does not follow the pointer.
    bool m_EndTyped = false;
};
