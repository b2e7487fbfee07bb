#pragma once
// A document view that records the IDs of the objects it is told changed.

#include "core/model/DocumentView.h"
#include "core/model/GraphicObject.h"

#include <cstdint>
#include <vector>

namespace kbtest {

class TChangeRecordingView final : public TDocumentView {
public:
    void RebuildScene(bool) override {}
    void ZoomToBox(const TBox3D&) override {}
    TRect2D DefaultWindow() const override { return {}; }
    void ObjectChanged(TGraphicObject& object) override { Changed.push_back(object.ID()); }
    std::vector<int32_t> Changed;
};

} // namespace kbtest
