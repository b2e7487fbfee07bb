// An entity keeps its points in a set of its own slots and hears of its
// changes through its document without holding a function: what it holds
// must come through every path an entity takes (clone, save and reload,
// delete and undo), and the change events must reach the views of the
// document that holds it, and only those.

#include "core/entities/Arco2D.h"
#include "core/entities/EntityRegistration.h"
#include "core/entities/Line2D.h"
#include "core/entities/Line3D.h"
#include "core/entities/Polyline2D.h"
#include "core/file/DocumentFile.h"
#include "core/file/Stream.h"
#include "core/file/UndoRedo.h"
#include "core/geometry/BulgeArc.h"
#include "core/model/DocumentView.h"
#include "core/model/QV_01Cmp2D.h"
#include "tests/support/ChangeRecordingView.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace entity_layout_test {

namespace {

std::vector<uint8_t> SavedBytes(TGraphicObject& object)
{
    TMemoryStream stream;
    object.SaveToStream(stream);
    return stream.Data();
}

// What an entity holds beyond its record: the points set's capacity and
// growable flag, its own colour and width, and the box.
struct THeld {
    std::vector<uint8_t> Record;
    int Capacity = 0;
    bool Growable = false;
    uint32_t OwnColor = 0;
    uint8_t OwnLineWidth = 0;
    const TObject2DHandler* Handler = nullptr;
    std::array<double, 4> Box{};

    static THeld Of(TObject2D& object)
    {
        THeld held{SavedBytes(object)};
        if (auto* primitive = dynamic_cast<TPrimitive2D*>(&object)) {
            held.Capacity = primitive->Points().Capacity();
            held.Growable = primitive->Points().Growable();
        }
        held.OwnColor = object.OwnColor();
        held.OwnLineWidth = object.OwnLineWidth();
        held.Handler = object.Handler();
        const TRect2D& box = object.Box();
        held.Box = {box.FirstEdge.X, box.FirstEdge.Y, box.SecondEdge.X, box.SecondEdge.Y};
        return held;
    }
    bool operator==(const THeld&) const = default;
};

struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TObject2D>()> Make;
};

std::vector<TCase> Cases()
{
    return {
        {"line with a transform and its own pen",
         [] {
             auto line = std::make_unique<TLine2D>(-1, TPoint2D{1, 2, 1}, TPoint2D{7, -3, 1});
             line->SetModelTransform(TMatrix4::CreateRotationZ(30.0, true));
             line->SetOwnColor(0x00a1b2c3u);
             line->SetOwnLineWidth(4);
             return line;
         }},
        {"polyline of bulges (points owed until read)",
         [] {
             const std::array<TBulgeVertex, 3> vertices{{{0, 0, 0.5}, {10, 0, 0}, {10, 10, -0.3}}};
             return std::make_unique<TPolyline2D>(-1, vertices, true);
         }},
        {"polyline with room beyond its points",
         [] {
             const std::array<TPoint2D, 3> points{{{0, 0, 1}, {5, 5, 1}, {9, 1, 1}}};
             auto polyline = std::make_unique<TPolyline2D>(-1, points);
             polyline->Points().EnsureCapacity(11);
             polyline->Points().SetGrowable(false);
             return polyline;
         }},
        {"arc", [] { return std::make_unique<TArco2D>(-1, TPoint2D{3, 3, 1}, TPoint2D{8, 3, 1}, 10.0, 250.0); }},
        {"3D line", [] { return std::make_unique<TLine3D>(-1, TPoint3D{0, 0, 0, 1}, TPoint3D{4, 5, 6, 1}); }},
    };
}

// Moves a point of the entity the way an edit does (through its points
// set, so that the entity's box and change event follow).
void Edit(TObject2D& object)
{
    if (auto* primitive = dynamic_cast<TPrimitive2D*>(&object))
        primitive->Points().SetPoint(0, TPoint2D{-20, -20, 1});
    else if (auto* line = dynamic_cast<TLine3D*>(&object))
        line->Points().SetPoint(0, TPoint3D{-20, -20, 0, 1});
    else
        FAIL() << "no edit for " << object.ClassName();
}

// A handler of the test's own, counted like any handler that is not a
// class's.
class TOtherHandler final : public TObject2DHandler {
public:
    void DrawControlPoints(TObject2D&, TCanvas2D&) override {}
    int32_t PickAt(TObject2D&, const TPoint2D&, double&, double) override { return PickNone; }
};

struct TDrawing {
    TDrawing()
    {
        RegisterEntityClasses();
        Doc.AddViewport(&View);
    }
    ~TDrawing() { Doc.RemoveViewport(&View); }
    TQV_01Cmp2D Doc;
    kbtest::TChangeRecordingView View;
    TUndoRedo Journal{Doc};
};

} // namespace

TEST(EntityLayout, WhatAnEntityHoldsComesThroughCloneSaveReloadAndUndo)
{
    for (const TCase& row : Cases()) {
        SCOPED_TRACE(row.Name);
        TDrawing drawing;
        TObject2D* object = drawing.Doc.AddObjectOnLayer(-1, 3, row.Make());
        const int32_t id = object->ID();
        const THeld held = THeld::Of(*object);

        // Clone: the same state; the copy tells no document of its changes,
        // the original tells its own.
        std::unique_ptr<TGraphicObject> clone = object->Clone();
        auto& copy = dynamic_cast<TObject2D&>(*clone);
        EXPECT_TRUE(THeld::Of(copy) == held);
        drawing.View.Changed.clear();
        Edit(copy);
        EXPECT_TRUE(drawing.View.Changed.empty());
        EXPECT_TRUE(THeld::Of(*object) == held);

        // Save and reload: the record as it was.
        TMemoryStream file;
        drawing.Doc.SaveToStream(file);
        TDrawing reloaded;
        TMemoryStream read(file.Data());
        ASSERT_FALSE(reloaded.Doc.LoadFromStream(read, false).Partial);
        auto* back = dynamic_cast<TObject2D*>(reloaded.Doc.GetObjectByID(id));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(SavedBytes(*back), held.Record);
        EXPECT_EQ(back->Layer(), 3);

        // Delete and undo: the entity back whole, and telling its document.
        ASSERT_TRUE(drawing.Journal.AddUndo(TUndoKind::Delete, std::vector<int32_t>{id}));
        ASSERT_TRUE(drawing.Doc.DeleteObject(id));
        drawing.Journal.Undo();
        auto* undone = dynamic_cast<TObject2D*>(drawing.Doc.GetObjectByID(id));
        ASSERT_NE(undone, nullptr);
        EXPECT_EQ(SavedBytes(*undone), held.Record);
        drawing.View.Changed.clear();
        Edit(*undone);
        EXPECT_EQ(drawing.View.Changed, std::vector<int32_t>{id});
        EXPECT_NE(SavedBytes(*undone), held.Record);
    }
}

TEST(EntityLayout, APlainLineFitsInOneHundredAndTwentyEightBytes)
{
    // A drawing holds a million of them: what they hold beyond the points
    // they all need is the drawing's memory.
    if constexpr (sizeof(void*) == 8) {
        EXPECT_LE(sizeof(TLine2D), 128u);
        EXPECT_LE(sizeof(TLine3D), 192u);
    }
}

TEST(EntityLayout, TransformsOwnColourAndHandlerComeAndGoEachOnItsOwn)
{
    RegisterEntityClasses();
    TLine2D line(-1, TPoint2D{0, 0, 1}, TPoint2D{4, 3, 1});
    EXPECT_EQ(line.Handler(), &SharedPrimitive2DHandler());
    EXPECT_EQ(line.OwnColor(), 0u);
    EXPECT_FALSE(line.HasTransform());

    auto* other = new TOtherHandler();  // the creator's reference
    line.SetOwnColor(0x00ff8040u);
    line.SetModelTransform(TMatrix4::CreateTranslation(1.0, 2.0, 0.0));
    line.SetHandler(other);
    EXPECT_EQ(other->RefCount(), 2);

    // Each goes without taking the others along.
    line.ResetTransforms();
    EXPECT_FALSE(line.HasTransform());
    EXPECT_EQ(line.OwnColor(), 0x00ff8040u);
    EXPECT_EQ(line.Handler(), other);
    line.SetOwnColor(0);
    EXPECT_EQ(line.OwnColor(), 0u);
    EXPECT_EQ(line.Handler(), other);
    line.SetTransform(TMatrix4::CreateTranslation(0.0, 5.0, 0.0));
    line.SetHandler(&SharedPrimitive2DHandler());
    EXPECT_EQ(other->RefCount(), 1) << "the line let its reference go";
    EXPECT_EQ(line.Handler(), &SharedPrimitive2DHandler());
    ASSERT_NE(line.PendingTransform(), nullptr);
    EXPECT_EQ(line.Box().FirstEdge.Y, 5.0);
    line.ResetTransforms();
    EXPECT_FALSE(line.HasTransform());
    EXPECT_EQ(line.OwnColor(), 0u);

    // No handler at all is a handler of its own: a copy keeps it, and the
    // shared one comes back when set.
    line.SetHandler(nullptr);
    EXPECT_EQ(line.Handler(), nullptr);
    std::unique_ptr<TGraphicObject> copy = line.Clone();
    EXPECT_EQ(dynamic_cast<TObject2D&>(*copy).Handler(), nullptr);
    line.SetHandler(other);
    copy = line.Clone();
    EXPECT_EQ(dynamic_cast<TObject2D&>(*copy).Handler(), other);
    EXPECT_EQ(other->RefCount(), 3);
    copy.reset();
    line.SetHandler(&SharedPrimitive2DHandler());
    EXPECT_EQ(other->RefCount(), 1);
    other->Release();
}

} // namespace entity_layout_test
