#include "cad/ui/GeoTreeView.h"

#include "cad/ui/AnsiText.h"
#include "cad/panel/LayerSnapshot.h"
#include "core/entities/Block2D.h"
#include "core/entities/Line2D.h"
#include "core/entities/Punto2D.h"
#include "core/entities/SourceBlock2D.h"
#include "tests/cad/PanelFixture.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace geo_tree_view_test {

TPoint2D P(double x, double y)
{
    return TPoint2D{x, y, 1.0};
}

// What the tree should hold, kept by the test from its own steps: the
// layers in the order of their first entity, each with its entities' IDs
// in the order they joined it (an entity joins the end of its layer).
struct TExpectedTree {
    struct TLayer {
        int Number = 0;
        bool Expanded = false;
        std::vector<int32_t> Ids;
    };
    bool RootExpanded = false;
    std::vector<TLayer> Layers;

    TLayer& Layer(int number)
    {
        for (TLayer& layer : Layers) {
            if (layer.Number == number)
                return layer;
        }
        return Layers.emplace_back(TLayer{number, false, {}});
    }
    void Join(int number, int32_t id) { Layer(number).Ids.push_back(id); }
    void Leave(int32_t id)
    {
        for (TLayer& layer : Layers)
            std::erase(layer.Ids, id);
    }
    // The rows shown: "D" the root, "L<layer>" a layer, "E<ID>" an entity.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows{"D"};
        for (const TLayer& layer : RootExpanded ? Layers : std::vector<TLayer>()) {
            rows.push_back("L" + std::to_string(layer.Number));
            for (const int32_t id : layer.Expanded ? layer.Ids : std::vector<int32_t>())
                rows.push_back("E" + std::to_string(id));
        }
        return rows;
    }
};

std::string RowName(const TGeoTreeItem& item)
{
    switch (TGeoTreeView::NodeLevel(item)) {
    case 0: return "D";
    case 1: return "L" + std::to_string(TGeoTreeView::NodeData(item) - 1);
    default: return "E" + std::to_string(TGeoTreeView::NodeData(item));
    }
}

// The rows as the view maps points to nodes, from the top (not scrolled).
std::vector<std::string> ShownRows(const TGeoTreeView& tree)
{
    std::vector<std::string> rows;
    for (int row = 0; row < tree.RowCount(); ++row) {
        const TGeoTreeItem item = tree.itemAt(QPoint(2, row * tree.RowHeight() + tree.RowHeight() / 2));
        rows.push_back(item ? RowName(item) : "?");
    }
    return rows;
}

class GeoTreeViewTest : public ::testing::Test {
protected:
    GeoTreeViewTest() { Drawing.Doc.SetTreeGeo(&Tree); }
    ~GeoTreeViewTest() override { Drawing.Doc.SetTreeGeo(nullptr); }

    TObject2D* AddLine(int layer, double x = 0)
    {
        TObject2D* line = Drawing.Add(std::make_unique<TLine2D>(-1, P(x, 0), P(x, 1)), layer);
        Expected.Join(layer, line->ID());
        return line;
    }
    TGeoTreeItem LayerItem(int layer) { return Tree.Item(Drawing.Doc.Layers().GetLayer(layer).TreeNode()); }
    // Every object of the document has its own node under its layer, and
    // the tree has no node besides them, the layers' and the root.
    void ExpectNoStaleNode()
    {
        size_t entities = 0;
        TGraphicObjIterator it = Drawing.Doc.ObjectsIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next()) {
            auto* object2D = dynamic_cast<TObject2D*>(object);
            const TGeoTreeItem item = Tree.Item(object2D->TreeNode());
            ASSERT_TRUE(item) << object2D->ID();
            EXPECT_EQ(TGeoTreeView::NodeData(item), object2D->ID());
            EXPECT_EQ(item.parent(), LayerItem(object2D->Layer()));
            ++entities;
        }
        const std::vector<TGeoTreeItem> items = Tree.Items();
        EXPECT_EQ(items.size(), entities + Expected.Layers.size() + 1);
    }

    kbtest::TPanelDrawing Drawing;
    TGeoTreeView Tree;
    TExpectedTree Expected;
};

// A long walk of adds, deletes, undos, moves to other layers, collapses
// and expands: after each step the rows the view maps are those the test
// works out from its own steps, and no node outlives its entity.
TEST_F(GeoTreeViewTest, RowsFollowAWalkOfEditsAndExpansions)
{
    std::mt19937 random(7);
    std::vector<int32_t> deleted;
    for (int i = 0; i < 40; ++i)
        AddLine(static_cast<int>(random() % 4), i);
    Tree.expandItem(Tree.Root());
    Expected.RootExpanded = true;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int action = static_cast<int>(random() % 6);
        std::vector<int32_t> ids;
        for (const auto& layer : Expected.Layers)
            ids.insert(ids.end(), layer.Ids.begin(), layer.Ids.end());
        const int32_t some = ids.empty() ? -1 : ids[random() % ids.size()];
        if (action == 0 || some < 0) {
            AddLine(static_cast<int>(random() % 6), step);
        } else if (action == 1) {
            ASSERT_TRUE(Drawing.Journal.AddUndo(TUndoKind::Delete, {some}));
            const TTreeNodeId node = Drawing.Doc.GetObject(some)->TreeNode();
            Drawing.Doc.DeleteObject(some);
            Expected.Leave(some);
            deleted.push_back(some);
            EXPECT_FALSE(Tree.Item(node)) << "the deleted entity's node";
        } else if (action == 2 && !deleted.empty()) {
            Drawing.Journal.Undo();
            const int32_t back = deleted.back();
            deleted.pop_back();
            Expected.Join(Drawing.Doc.GetObject(back)->Layer(), back);
        } else if (action == 3) {
            TObject2D& object = *Drawing.Doc.GetObject(some);
            const auto layer = static_cast<uint8_t>(random() % 6);
            if (layer != object.Layer()) {
                Drawing.Doc.MoveObjectToLayer(object, layer);
                Expected.Leave(some);
                Expected.Join(layer, some);
            }
        } else if (!Expected.Layers.empty()) {
            TExpectedTree::TLayer& layer = Expected.Layers[random() % Expected.Layers.size()];
            layer.Expanded = !layer.Expanded;
            layer.Expanded ? Tree.expandItem(LayerItem(layer.Number)) : Tree.collapseItem(LayerItem(layer.Number));
        }
        if (step % 97 == 0) {
            Expected.RootExpanded = !Expected.RootExpanded;
            Tree.Root().isExpanded() ? Tree.collapseItem(Tree.Root()) : Tree.expandItem(Tree.Root());
        }
        ASSERT_EQ(ShownRows(Tree), Expected.Rows());
        ASSERT_NO_FATAL_FAILURE(ExpectNoStaleNode());
    }
    // Rebuilt from the document, the tree lists each layer's entities in
    // the document's order, every node collapsed.
    Tree.RebuildGeoTree(Drawing.Doc);
    Tree.expandAll();
    std::vector<std::string> rebuilt{"D"};
    std::vector<int> layers;
    TGraphicObjIterator it = Drawing.Doc.ObjectsIterator();
    for (TGraphicObject* object = it.First(); object; object = it.Next()) {
        const int layer = dynamic_cast<TObject2D*>(object)->Layer();
        if (std::find(layers.begin(), layers.end(), layer) == layers.end())
            layers.push_back(layer);
    }
    for (const int layer : layers) {
        rebuilt.push_back("L" + std::to_string(layer));
        TGraphicObjIterator objects = Drawing.Doc.ObjectsIterator();
        for (TGraphicObject* object = objects.First(); object; object = objects.Next()) {
            if (dynamic_cast<TObject2D*>(object)->Layer() == layer)
                rebuilt.push_back("E" + std::to_string(object->ID()));
        }
    }
    EXPECT_EQ(ShownRows(Tree), rebuilt);
}

// More distinct entity texts than the nodes share (a reference to each of
// many blocks) beside lines of one text, on three layers: every node shows
// its own text, as added one by one and as rebuilt, also after a layer and
// a node beyond the shared texts were renamed and nodes moved to another
// layer (where they keep their text and name the new layer their parent).
TEST_F(GeoTreeViewTest, EveryNodeKeepsItsTextBeyondTheSharedTexts)
{
    const size_t blocks = TGeoTreeView::MaxSharedTexts + 20;
    // The text each entity's node should show, by the entity's ID.
    std::map<int32_t, std::string> texts;
    std::vector<TObject2D*> references;
    for (size_t i = 0; i < blocks; ++i) {
        std::vector<std::unique_ptr<TObject2D>> children;
        children.push_back(std::make_unique<TLine2D>(-1, P(0, 0), P(1, 0)));
        const std::string name = "B" + std::to_string(i);
        TSourceBlock2D* source =
            Drawing.Doc.AddSourceBlock(std::make_unique<TSourceBlock2D>(-1, std::move(children), name));
        const int layer = static_cast<int>(i % 3);
        references.push_back(Drawing.Add(std::make_unique<TBlock2D>(-1, source), layer));
        texts[references.back()->ID()] = "Block " + name;
        if (i % 100 == 0)
            texts[AddLine(layer, static_cast<double>(i))->ID()] = "Line";
    }
    std::map<int, std::string> layerTexts{{0, "Layer: Layer_0"}, {1, "Layer: Layer_1"}, {2, "Layer: Layer_2"}};
    auto expectTexts = [&] {
        for (const auto& [layer, text] : layerTexts)
            ASSERT_EQ(QStringToAnsi(LayerItem(layer).text()), text) << layer;
        TGraphicObjIterator it = Drawing.Doc.ObjectsIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next()) {
            auto* object2D = dynamic_cast<TObject2D*>(object);
            const TGeoTreeItem item = Tree.Item(object2D->TreeNode());
            ASSERT_EQ(QStringToAnsi(item.text()), texts.at(object2D->ID())) << object2D->ID();
            ASSERT_EQ(item.parent(), LayerItem(object2D->Layer())) << object2D->ID();
        }
    };
    ASSERT_NO_FATAL_FAILURE(expectTexts());

    RenameLayer(Drawing.Doc, 1, "Walls");
    layerTexts[1] = "Layer: Walls";
    TObject2D& last = *references.back();
    Tree.SetGeoTreeNodeText(last.TreeNode(), "Renamed");
    texts[last.ID()] = "Renamed";
    for (TObject2D* moved : {&last, references[references.size() - 3], references[4]}) {
        const uint8_t layer = moved->Layer() == 1 ? 2 : 1;
        Drawing.Doc.MoveObjectToLayer(*moved, layer);
        Expected.Leave(moved->ID());
        Expected.Join(layer, moved->ID());
    }
    ASSERT_NO_FATAL_FAILURE(expectTexts());
    ASSERT_NO_FATAL_FAILURE(ExpectNoStaleNode());

    // Rebuilt, the nodes show their class's texts again and the layers
    // their names.
    texts[last.ID()] = "Block B" + std::to_string(blocks - 1);
    Tree.RebuildGeoTree(Drawing.Doc);
    ASSERT_NO_FATAL_FAILURE(expectTexts());
    ASSERT_NO_FATAL_FAILURE(ExpectNoStaleNode());
}

// Clicks and keys on a shown tree: a click on a row makes its node current
// and reports it once; a click on the arrow and a double click toggle the
// node without a report; the arrow keys, Home, End and the page keys move
// the current node along the rows shown.
TEST_F(GeoTreeViewTest, ClicksAndKeysMoveTheCurrentNode)
{
    for (int i = 0; i < 30; ++i)
        AddLine(1, i);
    AddLine(2);
    Tree.resize(240, 10 * Tree.RowHeight() + 2 * Tree.frameWidth());
    Tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tree));
    std::vector<TGeoTreeItem> clicked;
    QObject::connect(&Tree, &TGeoTreeView::itemClicked, [&](const TGeoTreeItem& item) { clicked.push_back(item); });
    const int h = Tree.RowHeight();
    const int indent = Tree.visualItemRect(Tree.Root()).left();
    const auto rowPoint = [&](int row) { return QPoint(3 * indent, row * h + h / 2); };

    // The root's arrow: the layers show, nothing is reported.
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, QPoint(indent / 2, h / 2));
    EXPECT_TRUE(Tree.Root().isExpanded());
    EXPECT_EQ(Tree.RowCount(), 3);
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(Tree.currentItem());

    const TGeoTreeItem layer1 = LayerItem(1);
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(Tree.currentItem(), layer1);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], layer1);
    QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_TRUE(layer1.isExpanded());
    EXPECT_EQ(Tree.RowCount(), 33);
    // The double click's first click reports the node, the second not.
    const size_t clicks = clicked.size();
    EXPECT_LE(clicks, 2u);

    QTest::keyClick(&Tree, Qt::Key_Down);
    EXPECT_EQ(Tree.currentItem(), layer1.child(0));
    QTest::keyClick(&Tree, Qt::Key_PageDown);
    EXPECT_EQ(Tree.currentItem(), layer1.child(Tree.PageRows()));
    EXPECT_TRUE(Tree.visualItemRect(Tree.currentItem()).bottom() < Tree.viewport()->height());
    QTest::keyClick(&Tree, Qt::Key_Up);
    EXPECT_EQ(Tree.currentItem(), layer1.child(Tree.PageRows() - 1));
    QTest::keyClick(&Tree, Qt::Key_End);
    EXPECT_EQ(Tree.currentItem(), LayerItem(2));
    QTest::keyClick(&Tree, Qt::Key_Right); // expands layer 2
    EXPECT_TRUE(LayerItem(2).isExpanded());
    QTest::keyClick(&Tree, Qt::Key_Right); // then goes to its entity
    EXPECT_EQ(Tree.currentItem(), LayerItem(2).child(0));
    QTest::keyClick(&Tree, Qt::Key_Left); // up to the layer
    EXPECT_EQ(Tree.currentItem(), LayerItem(2));
    QTest::keyClick(&Tree, Qt::Key_Left); // collapses it
    EXPECT_FALSE(LayerItem(2).isExpanded());
    QTest::keyClick(&Tree, Qt::Key_PageUp);
    QTest::keyClick(&Tree, Qt::Key_Home);
    EXPECT_EQ(Tree.currentItem(), Tree.Root());
    EXPECT_EQ(Tree.verticalScrollBar()->value(), 0);
    // Typed letters: the next row whose text starts with one ("Layer: ...",
    // "Line", "Drawing"), round to the top.
    ASSERT_EQ(QStringToAnsi(Tree.Root().text()).substr(0, 1), "D");
    QTest::keyClick(&Tree, Qt::Key_L);
    EXPECT_EQ(Tree.currentItem(), layer1);
    QTest::keyClick(&Tree, Qt::Key_L);
    EXPECT_EQ(Tree.currentItem(), layer1.child(0));
    QTest::keyClick(&Tree, Qt::Key_D);
    EXPECT_EQ(Tree.currentItem(), Tree.Root());
    // - and + on the root, * on the root expands every layer too.
    QTest::keyClick(&Tree, Qt::Key_Minus);
    EXPECT_EQ(Tree.RowCount(), 1);
    QTest::keyClick(&Tree, Qt::Key_Plus);
    EXPECT_EQ(Tree.RowCount(), 33);
    QTest::keyClick(&Tree, Qt::Key_Asterisk);
    EXPECT_EQ(Tree.RowCount(), 34);
    EXPECT_EQ(Tree.currentItem(), Tree.Root());
    EXPECT_EQ(clicked.size(), clicks) << "keys report no click";

    // A click on an entity reports it; the press of another button only
    // makes it current.
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, rowPoint(4));
    ASSERT_EQ(clicked.size(), clicks + 1);
    EXPECT_EQ(clicked.back(), layer1.child(2));
    QTest::mouseClick(Tree.viewport(), Qt::RightButton, {}, rowPoint(5));
    EXPECT_EQ(Tree.currentItem(), layer1.child(3));
    EXPECT_EQ(clicked.size(), clicks + 1);
    // Dragged from one row to another with the left button held, the
    // current node follows; the release there is no click.
    QTest::mousePress(Tree.viewport(), Qt::LeftButton, {}, rowPoint(2));
    QMouseEvent drag(QEvent::MouseMove, QPointF(rowPoint(6)), Tree.viewport()->mapToGlobal(QPointF(rowPoint(6))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree.viewport(), &drag);
    EXPECT_EQ(Tree.currentItem(), layer1.child(4));
    QTest::mouseRelease(Tree.viewport(), Qt::LeftButton, {}, rowPoint(6));
    EXPECT_EQ(Tree.currentItem(), layer1.child(4));
    EXPECT_EQ(clicked.size(), clicks + 1);
    QTest::mouseClick(Tree.viewport(), Qt::RightButton, {}, rowPoint(5));
    // Deleted, the current entity hands the current node to the next one.
    const int32_t next = TGeoTreeView::NodeData(layer1.child(4));
    Drawing.Doc.DeleteObject(TGeoTreeView::NodeData(layer1.child(3)));
    EXPECT_EQ(TGeoTreeView::NodeData(Tree.currentItem()), next);
    // A deleted layer node takes its entities' nodes along; the current
    // node below it goes to the next layer's node.
    const TGeoTreeItem entity = layer1.child(0);
    Tree.setCurrentItem(entity);
    Tree.DeleteGeoTreeNode(layer1.Id());
    EXPECT_FALSE(layer1);
    EXPECT_FALSE(entity);
    EXPECT_EQ(Tree.currentItem(), LayerItem(2));
    EXPECT_EQ(Tree.Root().childCount(), 1);
}

// On a long expanded layer: a node scrolled to lies in the viewport and
// the point of its row maps back to it; the top row is the one the scroll
// bar's value names; a node under a collapsed layer made current in a
// shown tree has its layer expanded and its row shown.
TEST_F(GeoTreeViewTest, ScrollingMapsRowsToNodes)
{
    std::vector<TObject2D*> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(AddLine(3, i));
    TObject2D* point = Drawing.Add(std::make_unique<TPunto2D>(-1, P(5, 5)), 4);
    Tree.resize(240, 12 * Tree.RowHeight() + 2 * Tree.frameWidth());
    Tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tree));
    Tree.expandItem(Tree.Root());
    Tree.expandItem(LayerItem(3));
    // Root, layer 3 and its 1000 lines, layer 4.
    ASSERT_EQ(Tree.RowCount(), 1003);
    EXPECT_EQ(Tree.verticalScrollBar()->maximum(), 1003 - Tree.PageRows());

    for (const int index : {600, 0, 999, 17}) {
        SCOPED_TRACE(index);
        const TGeoTreeItem item = Tree.Item(lines[static_cast<size_t>(index)]->TreeNode());
        Tree.scrollToItem(item);
        const QRect rect = Tree.visualItemRect(item);
        EXPECT_GE(rect.top(), 0);
        EXPECT_LE(rect.bottom(), Tree.viewport()->height());
        EXPECT_EQ(Tree.itemAt(rect.center()), item);
        // Row 2 + i is line i: the top row follows the scroll bar.
        const int top = Tree.verticalScrollBar()->value();
        const TGeoTreeItem first = Tree.itemAt(QPoint(40, 1));
        EXPECT_EQ(first, top >= 2 && top < 1002 ? Tree.Item(lines[static_cast<size_t>(top - 2)]->TreeNode())
                                                : first);
        EXPECT_EQ(rect.top(), (2 + index - top) * Tree.RowHeight());
    }
    Tree.collapseItem(LayerItem(3));
    EXPECT_EQ(Tree.RowCount(), 3);
    EXPECT_FALSE(Tree.itemAt(QPoint(40, 3 * Tree.RowHeight() + 1)));
    Tree.setCurrentItem(Tree.Item(point->TreeNode()));
    EXPECT_TRUE(LayerItem(4).isExpanded());
    EXPECT_EQ(Tree.itemAt(Tree.visualItemRect(Tree.currentItem()).center()), Tree.currentItem());
}

// The painted tree: each row shown has ink (its icon-less text) on the
// background, the rows below the last none, and the current row is
// filled with the palette's highlight.
TEST_F(GeoTreeViewTest, PaintsTheRowsInSightAndHighlightsTheCurrentOne)
{
    for (int i = 0; i < 3; ++i)
        AddLine(0, i);
    Tree.resize(240, 8 * Tree.RowHeight() + 2 * Tree.frameWidth());
    Tree.expandAll();
    Tree.setCurrentItem(LayerItem(0).child(1));
    const QImage image = Tree.viewport()->grab().toImage();
    const QColor base = Tree.palette().color(QPalette::Base);
    // The window is not active: the inactive group's highlight.
    const QColor highlight = Tree.palette().color(QPalette::Inactive, QPalette::Highlight);
    const auto count = [&](const QRect& rect, const QColor& colour) {
        int pixels = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                pixels += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
        return pixels;
    };
    const int h = Tree.RowHeight();
    ASSERT_EQ(Tree.RowCount(), 5);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        const QRect rect(0, row * h, image.width(), h);
        const int area = rect.width() * rect.height();
        if (row >= 5)
            EXPECT_EQ(count(rect, base), area);
        else
            EXPECT_LT(count(rect, base) + count(rect, highlight), area) << "text drawn";
        if (row == 3)
            EXPECT_GT(count(rect, highlight), area / 4);
        else
            EXPECT_EQ(count(rect, highlight), 0);
    }
}

} // namespace geo_tree_view_test
