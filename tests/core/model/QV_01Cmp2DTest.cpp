/*
 * Drives a TQV_01Cmp2D document through adding, numbering, deleting and transforming objects,
 * measuring its drawing, zooming, redrawing, and taking a whole drawing aside. The Document
 * fixture attaches a recording view, a recording geometry tree and an OnAddObject callback. Each
 * test then reads what the document did from those records and from counters in TTestBox and
 * TTestSolid, small objects whose boxes come from a stored shape. A live TGraphicObjIterator
 * blocks the document's lists, and several tests check that adding, deleting, transforming and
 * taking are refused while one exists.
 */
#include "core/model/CADSysException.h"
#include "core/geometry/Geometry.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/Stream.h"
#include "core/entities/Block2D.h"
#include "core/entities/SourceBlock2D.h"
#include "tests/support/ChangeRecordingView.h"
#include "tests/support/RecordingSeams.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace qv_01_cmp2_d_test {

namespace {

// A 2D object whose box is a given rectangle under its transform; it counts
// its draws and its frees.
class TTestBox final : public TObject2D {
public:
    // When freed is given, the destructor increments it, so it must outlive the box; this is why
    // the deletion test deletes both boxes while its counter is still in scope.
    TTestBox(int32_t id, const TRect2D& r, int* freed = nullptr) : TObject2D(id), m_Rect(r), m_Freed(freed)
    {
        // Bounds are brought up to date at construction, so the box is valid before the document
        // ever sees the object.
        UpdateBounds();
    }
    ~TTestBox() override
    {
        // A null counter leaves frees uncounted, as it is for Box() and for clones.
        if (m_Freed)
            ++*m_Freed;
    }
    std::string_view ClassName() const override { return "TTestBox"; }
    // A new shape without UpdateBounds: the box is stale until recomputed.
    void SetRectQuietly(const TRect2D& r) { m_Rect = r; }
    // The box is the rectangle carried through the model transform. After a 10-unit shift along x,
    // the rectangle (0,0)-(1,1) gives a box whose first edge has x 10, as the transform test
    // checks.
    void ComputeBounds() override { SetBox(TransformRect2D(m_Rect, GetModelTransform())); }
    // Each call counts one draw. An add with presentation on draws once, and a redraw of a visible
    // layer draws once more.
    void Draw() override { ++Draws; }
    void DrawOnCanvas(TCanvas2D&, bool) override {}
    void DrawOnCanvasTransformed(TCanvas2D&, const TMatrix4&) override {}
    void DrawSelected() override {}
    TIntRect GetScreenRect() override { return {}; }

    int Draws = 0;

protected:
    // The rectangle comes along; frees of the copy are not counted.
    TTestBox(const TTestBox& source, TCloneTag tag) : TObject2D(source, tag), m_Rect(source.m_Rect), m_Freed(nullptr)
    {
    }
    // Returns the clone as a TGraphicObject the caller owns, built through the protected tag
    // constructor.
    std::unique_ptr<TGraphicObject> CloneObject() const override
    {
        return std::unique_ptr<TGraphicObject>(new TTestBox(*this, TCloneTag{}));
    }

private:
    TRect2D m_Rect;
    int* m_Freed;
};

// Makes an uncounted box with the corners given. Its ID, 77 unless passed, is what the object
// holds until an add assigns the document's own.
std::unique_ptr<TTestBox> Box(double x1, double y1, double x2, double y2, int32_t id = 77)
{
    return std::make_unique<TTestBox>(id, MakeRect2D(x1, y1, x2, y2));
}

// A document with its seams attached.
struct Document : ::testing::Test {
    // Every test starts with the recording view registered and the recording tree attached, so
    // adds with presentation on both draw and make tree nodes.
    Document()
    {
        Doc.AddViewport(&View);
        Doc.SetTreeGeo(&Tree);
        // Each announced object is checked to come from this document, and its ID is recorded in
        // the order of announcement.
        Doc.OnAddObject = [this](TQV_01Cmp& sender, TObject2D& object) {
            EXPECT_EQ(&sender, &Doc);
            Announced.push_back(object.ID());
        };
    }
    TQV_01Cmp2D Doc;
    kbtest::TRecordingDocumentView View;
    kbtest::TRecordingGeoTree Tree;
    std::vector<int32_t> Announced;
};

using TKind = kbtest::TRecordingGeoTree::TKind;

} // namespace

TEST_F(Document, ObjectIDsFollowTheNextFreeNumberAndPassedIDsAreKept)
{
    struct TStep {
        int32_t Passed;
        int32_t Given;
        int64_t NextAfter;
    };
    // A negative ID, -1 or -5 alike, takes the next free number. Rows run in order, and each
    // NextAfter is the counter after that row's add. For example, passing 10 when the counter is 3
    // moves it to 11, so the next automatic ID is 11.
    const TStep steps[] = {
        {-1, 0, 1}, {-1, 1, 2}, {-5, 2, 3},
        {10, 10, 11}, // beyond the next number: the next one moves past it
        {-1, 11, 12},
        {4, 4, 12},   // below it: kept as given, the next one stays
        {11, 11, 12}, // not checked for uniqueness
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Passed);
        TTestBox* added = Doc.AddObject(s.Passed, Box(0, 0, 1, 1));
        EXPECT_EQ(added->ID(), s.Given);
        EXPECT_EQ(Doc.NextObjectID(), s.NextAfter);
    }
    // Seven adds give seven objects: the repeated ID 11 is stored a second time rather than
    // refused.
    EXPECT_EQ(Doc.ObjectsCount(), 7);
}

TEST_F(Document, AddedObjectIsSetUpDrawnAndAnnounced)
{
    // The current layer decides where AddObject puts an object. AddObjectOnLayer uses its own
    // layer and leaves the current one at 3.
    Doc.SetCurrentLayer(3);
    TTestBox* a = Doc.AddObject(-1, Box(0, 0, 1, 1));
    TTestBox* b = Doc.AddObjectOnLayer(-1, 9, Box(0, 0, 1, 1));
    TTestBox* c = Doc.AddObject(-1, Box(0, 0, 1, 1));
    EXPECT_EQ(Doc.CurrentLayer(), 3);
    EXPECT_EQ(a->Layer(), 3);
    EXPECT_EQ(b->Layer(), 9);
    EXPECT_EQ(c->Layer(), 3);
    EXPECT_EQ(a->Owner(), &Doc);
    EXPECT_EQ(a->Draws, 1);
    // GetObject looks objects up by ID. b got 1, and no object has 5, so null comes back.
    EXPECT_EQ(Doc.GetObject(1), b);
    EXPECT_EQ(Doc.GetObject(5), nullptr);
    EXPECT_EQ(Announced, (std::vector<int32_t>{0, 1, 2}));

    // One node per layer, then one per object, stored where they belong.
    ASSERT_EQ(Tree.Events.size(), 3u);
    // Layers 3 and 9 each get a node the first time an object lands on them. The three events are
    // the object adds, and the second of them is b's, on layer 9. Layer 4 never held an object, so
    // it has no node.
    EXPECT_EQ(Tree.LayerNodesMade, 2);
    EXPECT_EQ(Tree.Events[1].Kind, TKind::Add);
    EXPECT_EQ(Tree.Events[1].Layer, 9);
    EXPECT_EQ(b->TreeNode(), Tree.Events[1].Node);
    EXPECT_NE(Doc.Layers().GetLayer(9).TreeNode(), NoTreeNode);
    EXPECT_EQ(Doc.Layers().GetLayer(4).TreeNode(), NoTreeNode);

    // Layer 256 is out of bounds: the add throws, and neither the object count nor the current
    // layer moves.
    EXPECT_THROW(Doc.AddObjectOnLayer(-1, 256, Box(0, 0, 1, 1)), ECADOutOfBound);
    EXPECT_EQ(Doc.ObjectsCount(), 3);
    EXPECT_EQ(Doc.CurrentLayer(), 3);
}

TEST_F(Document, AddsLeftUnpresentedAreAnnouncedAndBoundedButNeitherDrawnNorInTheTree)
{
    // What a read that replaces the whole drawing does: the views and the
    // tree are rebuilt once it is in.
    Doc.SetPresentAdds(false);
    TTestBox* quiet = Doc.AddObject(-1, Box(2, 3, 5, 7));
    TTestBox* helper = Doc.AddHelperContainer(Box(0, 0, 1, 1));
    EXPECT_EQ(quiet->Draws, 0);
    EXPECT_EQ(helper->Draws, 0);
    EXPECT_TRUE(Tree.Events.empty());
    EXPECT_EQ(quiet->TreeNode(), NoTreeNode);
    EXPECT_EQ(Announced, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(quiet->Owner(), &Doc);
    // The box equals the rectangle (2,3)-(5,7), with no transform applied.
    EXPECT_EQ(quiet->Box().FirstEdge.X, 2.0);
    EXPECT_EQ(quiet->Box().FirstEdge.Y, 3.0);
    EXPECT_EQ(quiet->Box().SecondEdge.X, 5.0);
    EXPECT_EQ(quiet->Box().SecondEdge.Y, 7.0);

    // Switching back on affects only later adds. The quiet box stays out of the tree, and only the
    // new one is drawn and given a node.
    Doc.SetPresentAdds(true);
    TTestBox* shown = Doc.AddObject(-1, Box(0, 0, 1, 1));
    EXPECT_EQ(shown->Draws, 1);
    EXPECT_EQ(Tree.Events.size(), 1u);
    EXPECT_NE(shown->TreeNode(), NoTreeNode);
}

TEST_F(Document, AddDuringAnIterationIsRefusedBeforeTouchingAnything)
{
    // Object 0 exists first, so a successful add later gets ID 1.
    Doc.AddObject(-1, Box(0, 0, 1, 1));
    auto object = Box(0, 0, 1, 1, 77);
    TTestBox* raw = object.get();
    {
        TGraphicObjIterator it = Doc.ObjectsIterator();
        // std::move only casts. Since each call throws before taking ownership, object still holds
        // the box and can be passed to the next call.
        EXPECT_THROW(Doc.AddObject(-1, std::move(object)), ECADListBlocked);
        // Here 40 is the ID and 5 the layer; neither shows up afterwards.
        EXPECT_THROW(Doc.AddObjectOnLayer(40, 5, std::move(object)), ECADListBlocked);
        EXPECT_THROW(Doc.AddHelperContainer(std::move(object)), ECADListBlocked);
    }
    ASSERT_EQ(object.get(), raw); // still the caller's
    // ID, owner, layer, draws and tree node are all as the object was built, because the refusal
    // comes before any setup step.
    EXPECT_EQ(raw->ID(), 77);
    EXPECT_EQ(raw->Owner(), nullptr);
    EXPECT_EQ(raw->Layer(), 0);
    EXPECT_EQ(raw->Draws, 0);
    EXPECT_EQ(raw->TreeNode(), NoTreeNode);
    // Neither the counter nor the current layer moved, and no announcement or tree event came.
    EXPECT_EQ(Doc.NextObjectID(), 1);
    EXPECT_EQ(Doc.CurrentLayer(), 0);
    EXPECT_EQ(Announced.size(), 1u);
    EXPECT_EQ(Tree.Events.size(), 1u);

    // Once the iterator's scope ends, the same object is taken, and its ID 77 is replaced by the
    // next number.
    EXPECT_EQ(Doc.AddObject(-1, std::move(object)), raw);
    EXPECT_EQ(raw->ID(), 1);
}

TEST_F(Document, HelperContainerIsNeitherSavedNorPickableNorInTheTree)
{
    // Passing 4 moves the counter to 5, which the helper container takes like any object.
    Doc.AddObject(4, Box(0, 0, 1, 1));
    TTestBox* helper = Doc.AddHelperContainer(Box(0, 0, 1, 1));
    EXPECT_EQ(helper->ID(), 5);
    // The helper is drawn and announced, but it is not saved, not pickable and gets no tree node.
    // The one tree event is object 4's.
    EXPECT_FALSE(helper->Saved());
    EXPECT_FALSE(helper->Pickable());
    EXPECT_EQ(helper->Draws, 1);
    EXPECT_EQ(helper->TreeNode(), NoTreeNode);
    EXPECT_EQ(Announced, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(Tree.Events.size(), 1u);
}

TEST_F(Document, DeleteByIDFreesTheObjectAndRemovesItsNode)
{
    int freed = 0;
    // The ID passed to the constructor is replaced, so these two become objects 0 and 1.
    Doc.AddObject(-1, std::make_unique<TTestBox>(0, MakeRect2D(0, 0, 1, 1), &freed));
    Doc.AddObject(-1, std::make_unique<TTestBox>(0, MakeRect2D(0, 0, 1, 1), &freed));
    // Kept so the delete event can be checked to name the node object 1 had.
    const TTreeNodeId node = Doc.GetObject(1)->TreeNode();

    try {
        // No object has ID 42, so the delete throws ECADListObjNotFound with this exact message;
        // FAIL catches a call that returns instead.
        Doc.DeleteObject(42);
        FAIL();
    } catch (const ECADListObjNotFound& e) {
        EXPECT_STREQ(e.what(), "TCADCmp.DeleteObject: No object found");
    }
    {
        TGraphicObjIterator it = Doc.ObjectsIterator();
        // A live iterator makes the delete throw, and both the object and its node are kept.
        EXPECT_THROW(Doc.DeleteObject(1), ECADListBlocked);
    }
    EXPECT_EQ(Doc.ObjectsCount(), 2);
    EXPECT_EQ(Tree.Events.back().Kind, TKind::Add); // the refused delete kept the node

    // A successful delete returns true, frees the object and reports a Delete event for its node.
    // Object 0 is untouched.
    EXPECT_TRUE(Doc.DeleteObject(1));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(Doc.GetObject(1), nullptr);
    EXPECT_NE(Doc.GetObject(0), nullptr);
    EXPECT_EQ(Tree.Events.back().Kind, TKind::Delete);
    EXPECT_EQ(Tree.Events.back().Node, node);

    // The other box counts into freed too: delete it while freed still lives.
    EXPECT_TRUE(Doc.DeleteObject(0));
    EXPECT_EQ(freed, 2);
}

TEST_F(Document, DeleteAllRestartsTheIDsUnlessTheListIsBlocked)
{
    // Objects 0 and 1 leave the counter at 2.
    Doc.AddObject(-1, Box(0, 0, 1, 1));
    Doc.AddObject(-1, Box(0, 0, 1, 1));
    {
        TGraphicObjIterator it = Doc.ObjectsIterator();
        Doc.DeleteAllObjects(); // refused silently; no ID may be handed out twice
    }
    EXPECT_EQ(Doc.ObjectsCount(), 2);
    EXPECT_EQ(Doc.NextObjectID(), 2);
    // Unblocked, the delete empties the list and resets the counter, so the next add gets 0 again.
    Doc.DeleteAllObjects();
    EXPECT_EQ(Doc.ObjectsCount(), 0);
    EXPECT_EQ(Doc.AddObject(-1, Box(0, 0, 1, 1))->ID(), 0);
}

TEST_F(Document, TransformOfAnIDListSkipsAbsentIDsAndRepaints)
{
    // Passed IDs 7 and 8 number the two boxes; both start at x 0.
    TTestBox* a = Doc.AddObject(7, Box(0, 0, 1, 1));
    TTestBox* b = Doc.AddObject(8, Box(0, 0, 1, 1));
    const TMatrix4 shift = TMatrix4::CreateTranslation(10, 0, 0);

    // ID 99 matches nothing and is skipped without error. a moves to x 10, b stays, and the view
    // records one repaint with false as its flag.
    Doc.TransformObjects(std::vector<int32_t>{7, 99}, shift);
    EXPECT_DOUBLE_EQ(a->Box().FirstEdge.X, 10.0);
    EXPECT_DOUBLE_EQ(b->Box().FirstEdge.X, 0.0);
    EXPECT_EQ(a->PendingTransform(), nullptr); // applied, not left pending
    ASSERT_NE(a->ModelTransform(), nullptr);
    EXPECT_EQ(View.Rebuilds, std::vector<bool>{false});

    // A list holding only -1 stands for every object, so both shift by 10 again: a to 20 and b to
    // 10.
    Doc.TransformObjects(std::vector<int32_t>{-1}, shift);
    EXPECT_DOUBLE_EQ(a->Box().FirstEdge.X, 20.0);
    EXPECT_DOUBLE_EQ(b->Box().FirstEdge.X, 10.0);

    // With repaint turned off and an empty list, nothing moves and the view records no further
    // repaint.
    Doc.SetRepaintAfterTransform(false);
    Doc.TransformObjects(std::vector<int32_t>{}, shift);
    EXPECT_DOUBLE_EQ(a->Box().FirstEdge.X, 20.0);
    EXPECT_EQ(View.Rebuilds.size(), 2u);

    // This iterator lives to the end of the test, so the transform below is refused and a stays at
    // 20.
    TGraphicObjIterator it = Doc.ObjectsIterator();
    EXPECT_THROW(Doc.TransformObjects(std::vector<int32_t>{7}, shift), ECADListBlocked);
    EXPECT_DOUBLE_EQ(a->Box().FirstEdge.X, 20.0);
}

TEST_F(Document, DrawingBoundsCountOnlyWhatIsShown)
{
    // An empty document has no bounds at all.
    EXPECT_FALSE(Doc.GetDrawingBounds().has_value());

    // Layer 2 is hidden before its object arrives; SetVisible takes 0 for hidden.
    Doc.Layers().GetLayer(2).SetVisible(0);
    Doc.AddObjectOnLayer(-1, 2, Box(-50, -50, 50, 50));
    // With objects present but none shown, the result still has a value: an inverted rectangle
    // whose first edge is 1e8 and second edge -1e8.
    const std::optional<TRect2D> none = Doc.GetDrawingBounds();
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->FirstEdge.X, 1e8);
    EXPECT_EQ(none->FirstEdge.Y, 1e8);
    EXPECT_EQ(none->SecondEdge.X, -1e8);
    EXPECT_EQ(none->SecondEdge.Y, -1e8);

    // The union of (1,2)-(3,4) and (-1,3)-(2,6) is (-1,2)-(3,6). The hidden box at 100..200 leaves
    // no trace.
    Doc.AddObject(-1, Box(1, 2, 3, 4));
    Doc.AddObject(-1, Box(-1, 3, 2, 6));
    Doc.AddObject(-1, Box(100, 100, 200, 200))->SetVisible(false);
    const std::optional<TRect2D> r = Doc.GetDrawingBounds();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->FirstEdge.X, -1);
    EXPECT_EQ(r->FirstEdge.Y, 2);
    EXPECT_EQ(r->SecondEdge.X, 3);
    EXPECT_EQ(r->SecondEdge.Y, 6);
}

TEST_F(Document, DrawingBoundsTellTheViewsOnlyOfBoxesThatChanged)
{
    // This view records the IDs the document reports as changed, and it joins the fixture's view
    // for this test only.
    kbtest::TChangeRecordingView view;
    Doc.AddViewport(&view);
    Doc.AddObject(-1, Box(0, 0, 1, 1));
    TTestBox* moved = Doc.AddObject(-1, Box(2, 2, 3, 3));
    Doc.AddObject(-1, Box(4, 4, 5, 5));
    ASSERT_TRUE(view.Changed.empty());

    // Fitting to the drawing again and again draws nothing again.
    Doc.GetDrawingBounds();
    EXPECT_TRUE(view.Changed.empty());

    // The rectangle changes but the box is left stale, so only a recomputation can see it.
    moved->SetRectQuietly(MakeRect2D(2, 2, 9, 9));
    // Measuring recomputes each box. The moved box now reaches 9, and only its ID is reported to
    // the view.
    const std::optional<TRect2D> r = Doc.GetDrawingBounds();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->SecondEdge.X, 9) << "the new box counts";
    EXPECT_EQ(view.Changed, std::vector<int32_t>{moved->ID()});
    EXPECT_EQ(moved->Box().SecondEdge.Y, 9);
    // The view is a local, so it is taken off before it goes out of scope; otherwise the document
    // would keep its address.
    Doc.RemoveViewport(&view);
}

TEST_F(Document, ZoomToDrawingFallsBackToTheDefaultWindow)
{
    // An empty document and one whose only object is hidden both zoom to the default window, from
    // x 0 up to y 100.
    ZoomToDrawing(Doc, View); // empty
    Doc.Layers().GetLayer(2).SetVisible(0);
    Doc.AddObjectOnLayer(-1, 2, Box(-50, -50, 50, 50));
    ZoomToDrawing(Doc, View); // everything hidden
    // Corners given as (3,4) and (1,2) come out ordered, (1,2) to (3,4), with z 0 for a drawing
    // without solids.
    Doc.AddObject(-1, Box(3, 4, 1, 2));
    ZoomToDrawing(Doc, View);

    ASSERT_EQ(View.Zooms.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(View.Zooms[i].FirstEdge.X, 0);
        EXPECT_EQ(View.Zooms[i].SecondEdge.Y, 100);
    }
    const TBox3D& z = View.Zooms[2];
    EXPECT_EQ(z.FirstEdge.X, 1);
    EXPECT_EQ(z.FirstEdge.Y, 2);
    EXPECT_EQ(z.SecondEdge.X, 3);
    EXPECT_EQ(z.SecondEdge.Y, 4);
    EXPECT_EQ(z.FirstEdge.Z, 0);
}

// A solid whose box is given; like a box, it may change without telling.
class TTestSolid final : public TObject3D {
public:
    // The box is set at construction, as for TTestBox; ID -1 lets AddObject number it.
    TTestSolid(const TBox3D& box) : TObject3D(-1), m_Box(box) { UpdateBounds(); }
    std::string_view ClassName() const override { return "TTestSolid"; }
    // Changes the stored box only; the kept box stays stale until the next ComputeBounds.
    void SetBoxQuietly(const TBox3D& box) { m_Box = box; }
    void ComputeBounds() override { SetBox3D(m_Box); }
    void Draw() override {}
    void DrawOnCanvas(TCanvas2D&, bool) override {}
    void DrawOnCanvasTransformed(TCanvas2D&, const TMatrix4&) override {}
    void DrawSelected() override {}
    TIntRect GetScreenRect() override { return {}; }

protected:
    TTestSolid(const TTestSolid& source, TCloneTag tag) : TObject3D(source, tag), m_Box(source.m_Box) {}
    std::unique_ptr<TGraphicObject> CloneObject() const override
    {
        return std::unique_ptr<TGraphicObject>(new TTestSolid(*this, TCloneTag{}));
    }

private:
    TBox3D m_Box;
};

TEST_F(Document, ZoomToDrawingTakesTheHeightsOfTheShownSolids)
{
    // Each solid spans the unit square in plan, between the two heights given.
    const auto solid = [](double z1, double z2) {
        return std::make_unique<TTestSolid>(TBox3D{TPoint3D{0, 0, z1, 1}, TPoint3D{1, 1, z2, 1}});
    };
    // The flat box gives the plan bounds, -5..5 by -6..6, and the solids lie inside them.
    Doc.AddObject(-1, Box(-5, -6, 5, 6));
    TTestSolid* raised = Doc.AddObject(-1, solid(2, 7));
    // This hidden solid and the solid on hidden layer 4 reach -40/40 and -50/60, yet count for
    // neither height.
    Doc.AddObject(-1, solid(-40, 40))->SetVisible(false);
    Doc.Layers().GetLayer(4).SetVisible(0);
    Doc.AddObjectOnLayer(-1, 4, solid(-50, 60));
    // Its box as the fit recomputes it, not as it was kept.
    raised->SetBoxQuietly(TBox3D{TPoint3D{0, 0, 9, 1}, TPoint3D{1, 1, 3, 1}});
    // The heights are the lowest and highest of the shown solids: -4 from this one, and 9 from the
    // raised one, whose recomputed box runs from 9 down to 3.
    Doc.AddObject(-1, solid(-4, -2));

    const TDrawingExtent extent = Doc.GetDrawingExtent();
    ASSERT_TRUE(extent.Bounds.has_value());
    EXPECT_EQ(extent.Bounds->FirstEdge.X, -5);
    EXPECT_EQ(extent.Bounds->SecondEdge.Y, 6);
    EXPECT_EQ(extent.LowZ, -4);
    EXPECT_EQ(extent.HighZ, 9);

    // Zooming from the document and zooming from an extent already measured give the same box.
    ZoomToDrawing(Doc, View);
    ZoomToDrawing(extent, View);
    ASSERT_EQ(View.Zooms.size(), 2u);
    for (const TBox3D& z : View.Zooms) {
        EXPECT_EQ(z.FirstEdge.X, -5);
        EXPECT_EQ(z.FirstEdge.Y, -6);
        EXPECT_EQ(z.SecondEdge.X, 5);
        EXPECT_EQ(z.SecondEdge.Y, 6);
        EXPECT_EQ(z.FirstEdge.Z, -4);
        EXPECT_EQ(z.SecondEdge.Z, 9);
    }

    // Without solids below or above the plan the heights stay at 0.
    TQV_01Cmp2D flat;
    flat.AddObject(-1, Box(0, 0, 1, 1));
    flat.AddObject(-1, solid(0.5, 3));
    const TDrawingExtent up = flat.GetDrawingExtent();
    EXPECT_EQ(up.LowZ, 0);
    EXPECT_EQ(up.HighZ, 3);
}

TEST_F(Document, ViewsAndLayerMovesAreNotified)
{
    kbtest::TRecordingDocumentView second;
    // A null viewport is accepted without breaking the repaints that follow.
    Doc.AddViewport(nullptr);
    Doc.AddViewport(&second);
    Doc.RepaintViewports();
    EXPECT_EQ(View.Rebuilds, std::vector<bool>{false});
    EXPECT_EQ(second.Rebuilds, std::vector<bool>{false});
    // Once removed, a view gets no more repaints, so second still holds one.
    Doc.RemoveViewport(&second);
    Doc.RepaintViewports();
    EXPECT_EQ(second.Rebuilds.size(), 1u);

    TTestBox* a = Doc.AddObject(-1, Box(0, 0, 1, 1));
    const TTreeNodeId old = a->TreeNode();
    // Moving to a layer makes a Move event naming the old node and the new layer, and the object
    // takes the node the event reports.
    Doc.MoveObjectToLayer(*a, 12);
    EXPECT_EQ(a->Layer(), 12);
    const auto& move = Tree.Events.back();
    EXPECT_EQ(move.Kind, TKind::Move);
    EXPECT_EQ(move.OldNode, old);
    EXPECT_EQ(move.Layer, 12);
    EXPECT_EQ(a->TreeNode(), move.Node);
}

// A monitor that tells the pending repaints apart from the other pending
// events (user input among them).
class TPaintMonitor final : public TWorkMonitor {
public:
    // Installs itself as the work monitor and puts back the monitor it replaced on destruction, so
    // monitors must be nested scopes. Copies are deleted so the previous monitor is restored
    // exactly once.
    TPaintMonitor() : m_Previous(SetWorkMonitor(this)) {}
    ~TPaintMonitor() override { SetWorkMonitor(m_Previous); }
    TPaintMonitor(const TPaintMonitor&) = delete;
    TPaintMonitor& operator=(const TPaintMonitor&) = delete;

    void ShowStatusMessage(const std::string&) override {}
    void ShowProgress(int, bool) override {}
    void HideProgress() override {}
    // SetBusy(true) and SetBusy(false) must pair up for the depth to end at 0.
    void SetBusy(bool busy) override { BusyDepth += busy ? 1 : -1; }
    void ProcessMessages() override { ++Messages; }
    void ProcessPendingPaint() override
    {
        ++Paints;
        // Stays true only if every pending paint ran with the depth above 0.
        BusyWhilePainting = BusyWhilePainting && BusyDepth > 0;
    }
    bool UserBreakRequested() const override { return false; }

    int BusyDepth = 0;
    int Messages = 0;
    int Paints = 0;
    bool BusyWhilePainting = true;

private:
    TWorkMonitor* m_Previous;
};

TEST_F(Document, RedrawDrawsObjectsOfVisibleLayersWhileBusyWithoutUserInput)
{
    TPaintMonitor monitor;
    TTestBox* shown = Doc.AddObject(-1, Box(0, 0, 1, 1));
    TTestBox* hidden = Doc.AddObjectOnLayer(-1, 1, Box(0, 0, 1, 1));
    // The hidden box was drawn once when it was added, before its layer was hidden.
    Doc.Layers().GetLayer(1).SetVisible(0);
    // The redraw draws only the visible layer's box a second time and balances its busy calls. It
    // processes one pending paint while busy and no other messages, so no user input is handled
    // during it.
    RedrawAllObjects(Doc);
    EXPECT_EQ(shown->Draws, 2);
    EXPECT_EQ(hidden->Draws, 1);
    EXPECT_EQ(monitor.BusyDepth, 0);
    EXPECT_EQ(monitor.Paints, 1);
    EXPECT_EQ(monitor.Messages, 0);
    EXPECT_TRUE(monitor.BusyWhilePainting);
}

TEST(QV_01Cmp2D, NewDocumentStartsEmptyWithAFourByteLayerSection)
{
    TQV_01Cmp2D doc;
    // A fresh document has no objects or source blocks, numbers from 0, starts on layer 0 and
    // repaints after transforms.
    EXPECT_EQ(doc.Signature(), "QV-3.6");
    EXPECT_EQ(doc.ObjectsCount(), 0);
    EXPECT_EQ(doc.SourceBlocksCount(), 0);
    EXPECT_EQ(doc.NextObjectID(), 0);
    EXPECT_EQ(doc.CurrentLayer(), 0);
    EXPECT_TRUE(doc.RepaintAfterTransform());
    EXPECT_FALSE(doc.IsBlocked());
    // A negative layer is refused.
    EXPECT_THROW(doc.SetCurrentLayer(-1), ECADOutOfBound);

    TMemoryStream s;
    doc.Layers().SaveToStream(s);
    // The layer section holds two 16-bit values, 1 then 256, which makes four bytes.
    EXPECT_EQ(s.Data(), kbtest::TBytes().I16(1).I16(256).Data());

    // An iterator over source blocks blocks the document just as one over objects does.
    TGraphicObjIterator it = doc.SourceBlocksIterator();
    EXPECT_TRUE(doc.IsBlocked());
}

TEST_F(Document, ADrawingTakenAsideComesBackAsItWasOrGoesForGood)
{
    int freed = 0;
    // Counted boxes write their frees into freed.
    const auto counted = [&freed] { return std::make_unique<TTestBox>(-1, MakeRect2D(0, 0, 1, 1), &freed); };
    // Each source block holds one box and carries the name given.
    const auto block = [](const char* name) {
        std::vector<std::unique_ptr<TObject2D>> children;
        children.push_back(Box(0, 0, 2, 2, 1));
        return std::make_unique<TSourceBlock2D>(-1, std::move(children), name);
    };
    // Objects 0, 7 and 8 (the next ID 9), a reference to the saved block
    // S (ID 9, the next ID then 12), and a library block L.
    TSourceBlock2D* saved = Doc.AddSourceBlock(block("S"));
    TSourceBlock2D* library = Doc.AddSourceBlock(block("L"));
    library->SetLibrary(true);
    Doc.AddObject(-1, counted());
    Doc.AddObject(7, counted());
    Doc.AddObject(-1, counted());
    Doc.AddObject(-1, std::make_unique<TBlock2D>(0, saved));
    Doc.AddObject(11, counted());
    // Object 11 moves the counter to 12 and is then deleted, so the counter stays at 12 with no
    // object 11. freed is reset so later counts start from 0.
    ASSERT_TRUE(Doc.DeleteObject(11));
    freed = 0;
    // Walks the objects in list order. The iterator ends with the lambda, so the list is unblocked
    // again when it returns.
    const auto ids = [this] {
        std::vector<int32_t> list;
        TGraphicObjIterator it = Doc.ObjectsIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next())
            list.push_back(object->ID());
        return list;
    };

    // While a list is walked nothing is taken.
    {
        TGraphicObjIterator walk = Doc.ObjectsIterator();
        EXPECT_THROW((void)Doc.TakeDrawing(), ECADListBlocked);
    }
    EXPECT_EQ(Doc.ObjectsCount(), 4);

    // Taking removes the four objects and the saved block S and resets the counter to 0; library
    // blocks stay in place.
    TQV_01Cmp::TTakenDrawing taken = Doc.TakeDrawing();
    EXPECT_EQ(Doc.ObjectsCount(), 0);
    EXPECT_EQ(Doc.NextObjectID(), 0);
    ASSERT_EQ(Doc.SourceBlocksCount(), 1); // the library block stays
    // What a file read in its place brings, then put back.
    Doc.AddObject(-1, counted());
    Doc.AddSourceBlock(block("F"));
    // Putting back frees the counted box added meanwhile and drops block F. It restores the
    // objects in their order, the counter at 12, and S, still referenced.
    Doc.PutBackDrawing(std::move(taken));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 7, 8, 9}));
    EXPECT_EQ(Doc.NextObjectID(), 12);
    EXPECT_EQ(Doc.SourceBlocksCount(), 2);
    EXPECT_EQ(&Doc.FindSourceBlock("S"), saved);
    EXPECT_TRUE(saved->IsReferenced());

    // Dropped: the objects and the block only they referenced go.
    taken = Doc.TakeDrawing();
    Doc.DropTakenDrawing(std::move(taken));
    // Three more frees, for the counted objects 0, 7 and 8, make 4. S goes too, and only L is
    // left.
    EXPECT_EQ(freed, 4);
    EXPECT_EQ(Doc.ObjectsCount(), 0);
    ASSERT_EQ(Doc.SourceBlocksCount(), 1);
    EXPECT_EQ(&Doc.FindSourceBlock("L"), library);
}

}  // namespace qv_01_cmp2_d_test
