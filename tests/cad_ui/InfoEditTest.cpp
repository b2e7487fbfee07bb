/*
 * These tests drive TInfoEdit, a panel with a geometry tree and an editing grid, against a test
 * drawing whose undo journal the fixture connects. The tree tests turn the whole tree into
 * indented lines of text, data and image, and compare them with expected lines after adds,
 * deletes, layer moves and undos. The grid tests click a node by emitting itemClicked, type into
 * cells and press buttons, then check the entity, the journal and the messages. The command-page
 * tests check captions, parsed values, readouts and the layout each page leaves.
 */
#include "cad/ui/InfoEdit.h"

#include "cad/ui/AnsiText.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Block2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Line2D.h"
#include "core/entities/Punto2D.h"
#include "core/entities/SourceBlock2D.h"
#include "tests/cad/PanelFixture.h"
#include "tests/support/RecordingNotifier.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a point from x and y; the third component is always 1.0 here.
TPoint2D P(double x, double y)
{
    return TPoint2D{x, y, 1.0};
}

// The tree as indented lines: text, node data and image of every node.
void Describe(const TGeoTreeItem& item, int depth, std::vector<std::string>& lines)
{
    // Each line is two spaces per depth, the node's text, then "[data/image]", so a line at depth
    // 2 reads "    Line [<ID>/3]"; children follow their parent depth first, so sibling order
    // shows in the dump.
    lines.push_back(std::string(2 * depth, ' ') + QStringToAnsi(item.text()) + " [" +
                    std::to_string(TGeoTreeView::NodeData(item)) + "/" + std::to_string(TGeoTreeView::NodeImage(item)) +
                    "]");
    for (int i = 0; i < item.childCount(); ++i)
        Describe(item.child(i), depth + 1, lines);
}

std::vector<std::string> Describe(const TGeoTreeView& tree)
{
    std::vector<std::string> lines;
    // A tree without a root yields no lines rather than describing an empty item.
    if (tree.Root())
        Describe(tree.Root(), 0, lines);
    return lines;
}

// The entity's ID as text, for building expected dump lines.
std::string Id(const TObject2D* object)
{
    return std::to_string(object->ID());
}

std::vector<std::string> Column(const QTableWidget& grid, int col)
{
    std::vector<std::string> texts;
    // A cell with no item reads "?", so a missing cell shows up in the comparison instead of being
    // dereferenced.
    for (int row = 0; row < grid.rowCount(); ++row)
        texts.push_back(grid.item(row, col) ? QStringToAnsi(grid.item(row, col)->text()) : "?");
    return texts;
}

class InfoEditTest : public ::testing::Test {
protected:
    // Every test's edit is bound to the drawing's journal before use; the undo checks below depend
    // on it.
    InfoEditTest() { Edit.ConnectUndoJournal(&Drawing.Journal); }

    void ClickNode(TObject2D& object)
    {
        // The entity's stored node id is looked up in the tree; the assert ends only this helper,
        // so callers proceed if it fails.
        const TGeoTreeItem item = Edit.TreeGeo().Item(object.TreeNode());
        ASSERT_TRUE(item);
        // Emitting the signal directly stands in for a mouse click and needs no shown widget.
        emit Edit.TreeGeo().itemClicked(item);
    }
    // Setting the text goes through the grid's item change, as an edit would; the command-page
    // test sees it rewrite "2,5" and fire OnCellChange.
    void Type(int row, int col, const char* text) { Edit.Grid().item(row, col)->setText(text); }

    kbtest::TPanelDrawing Drawing;
    TInfoEdit Edit{true};
};

// The tree lists layers and entities and follows adds, deletes, moves to
// another layer and their undo.
TEST_F(InfoEditTest, TreeFollowsTheDrawing)
{
    // All three entities exist before SetDocument, so the tree is built from the document in one
    // pass.
    auto* line = Drawing.Add(std::make_unique<TLine2D>(-1, P(0, 0), P(1, 0)), 5);
    auto* point = Drawing.Add(std::make_unique<TPunto2D>(-1, P(1, 1)), 2);
    auto* arc = Drawing.Add(std::make_unique<TArco2D>(-1, P(0, 0), P(1, 0), 0.0, 1.0), 5);
    Edit.SetDocument(&Drawing.Doc);
    // Layers appear in the order of their first entity (5 before 2); a layer's data is its number
    // plus one (Layer_5 shows 6), the root's is 0, an entity's is its ID, and the image follows
    // the class.
    EXPECT_EQ(Describe(Edit.TreeGeo()), (std::vector<std::string>{
                                            "Drawing [0/0]",
                                            "  Layer: Layer_5 [6/1]",
                                            "    Line [" + Id(line) + "/3]",
                                            "    Arc [" + Id(arc) + "/5]",
                                            "  Layer: Layer_2 [3/1]",
                                            "    Point [" + Id(point) + "/2]",
                                        }));

    // Layer 7 has no node yet, so adding the circle makes one at the end of the root.
    auto* circle = Drawing.Add(std::make_unique<TCerchio2D>(-1, P(0, 0), P(1, 0)), 7);
    const int32_t lineId = line->ID();
    // The undo step is recorded before the delete, while the entity still exists to be saved.
    ASSERT_TRUE(Drawing.Journal.AddUndo(TUndoKind::Delete, {lineId}));
    Drawing.Doc.DeleteObject(lineId);
    ASSERT_TRUE(Drawing.Journal.AddUndo(TUndoKind::MoveToLayer, {arc->ID(), arc->Layer()}));
    // The moved arc joins the end of layer 2, after the point; layer 5 stays as an empty node.
    Drawing.Doc.MoveObjectToLayer(*arc, 2);
    EXPECT_EQ(Describe(Edit.TreeGeo()), (std::vector<std::string>{
                                            "Drawing [0/0]",
                                            "  Layer: Layer_5 [6/1]",
                                            "  Layer: Layer_2 [3/1]",
                                            "    Point [" + Id(point) + "/2]",
                                            "    Arc [" + Id(arc) + "/5]",
                                            "  Layer: Layer_7 [8/1]",
                                            "    Circle [" + Id(circle) + "/6]",
                                        }));

    // Undone in reverse: first the arc goes back to layer 5, then the line is restored and joins
    // after it, so the order becomes Arc, Line.
    Drawing.Journal.Undo();
    Drawing.Journal.Undo();
    EXPECT_EQ(Describe(Edit.TreeGeo()), (std::vector<std::string>{
                                            "Drawing [0/0]",
                                            "  Layer: Layer_5 [6/1]",
                                            "    Arc [" + Id(arc) + "/5]",
                                            "    Line [" + std::to_string(lineId) + "/3]",
                                            "  Layer: Layer_2 [3/1]",
                                            "    Point [" + Id(point) + "/2]",
                                            "  Layer: Layer_7 [8/1]",
                                            "    Circle [" + Id(circle) + "/6]",
                                        }));
    // A node id the tree has forgotten is a no-op to delete; a cleared tree
    // makes its layer nodes anew.
    Edit.TreeGeo().DeleteGeoTreeNode(9999);
    Edit.ClearGeoTree();
    Drawing.Add(std::make_unique<TPunto2D>(-1, P(2, 2)), 5);
    // Three lines: the root, a fresh layer 5 node and the new point.
    EXPECT_EQ(Describe(Edit.TreeGeo()).size(), 3u);
}

// A rebuilt tree of many entities: each entity's stored node is its item,
// under its layer, in the document's order; the items' texts, images and
// data change as the tree's calls change them.
TEST_F(InfoEditTest, RebuiltTreeGivesEveryEntityItsOwnNode)
{
    std::vector<TObject2D*> objects;
    // Since 7 leaves 1 modulo 3, the layer is i % 3, so each of the three layers gets 100 lines.
    for (int i = 0; i < 300; ++i)
        objects.push_back(Drawing.Add(std::make_unique<TLine2D>(-1, P(i, 0), P(i, 1)), (i * 7) % 3));
    Edit.SetDocument(&Drawing.Doc);
    TGeoTreeView& tree = Edit.TreeGeo();
    // The next child index expected on each layer, checking that every layer keeps the document's
    // order.
    std::vector<int> nextRow(3, 0);
    for (TObject2D* object : objects) {
        const TGeoTreeItem item = tree.Item(object->TreeNode());
        ASSERT_TRUE(item) << object->ID();
        EXPECT_EQ(TGeoTreeView::NodeData(item), object->ID());
        EXPECT_EQ(TGeoTreeView::NodeId(item), object->TreeNode());
        EXPECT_EQ(TGeoTreeView::NodeLevel(item), 2);
        // A layer node's data is its number plus one.
        EXPECT_EQ(TGeoTreeView::NodeData(item.parent()), object->Layer() + 1);
        EXPECT_EQ(item.parent().indexOfChild(item), nextRow[object->Layer()]++);
        EXPECT_EQ(QStringToAnsi(item.text()), "Line");
    }

    TGeoTreeItem first = tree.Item(objects[0]->TreeNode());
    tree.SetGeoTreeNodeText(objects[0]->TreeNode(), "Renamed");
    // The text is changed by node id and the image through the item; both must survive the move
    // below.
    tree.SetNodeImage(first, 5);
    EXPECT_EQ(QStringToAnsi(first.text()), "Renamed");
    // The other nodes of the class keep their own text.
    EXPECT_EQ(QStringToAnsi(tree.Item(objects[3]->TreeNode()).text()), "Line");
    EXPECT_EQ(TGeoTreeView::NodeImage(first), 5);
    EXPECT_EQ(TGeoTreeView::NodeData(first), objects[0]->ID());
    Drawing.Doc.DeleteObject(objects[1]->ID());
    // objects[0] goes from layer 0 to layer 2, whose node data is 3.
    Drawing.Doc.MoveObjectToLayer(*objects[0], 2);
    first = tree.Item(objects[0]->TreeNode());
    ASSERT_TRUE(first);
    EXPECT_EQ(QStringToAnsi(first.text()), "Renamed");
    EXPECT_EQ(TGeoTreeView::NodeImage(first), 5);
    EXPECT_EQ(TGeoTreeView::NodeData(first.parent()), 3);
    int entities = 0;
    for (const TGeoTreeItem& node : tree.Items())
        entities += TGeoTreeView::NodeLevel(node) == 2 ? 1 : 0;
    // 300 lines less the one deleted.
    EXPECT_EQ(entities, 299);
}

// A rebuilt tree of entities of several classes on layers that take turns:
// each class's text and image, each block reference with its own block's
// name, every layer's entities in the document's order; an entity added
// afterwards has the text of its class too.
TEST_F(InfoEditTest, RebuiltTreeNamesEachEntityByItsClass)
{
    // Each source block holds one line and takes the given name, which its references show.
    auto source = [&](const char* name) {
        std::vector<std::unique_ptr<TObject2D>> children;
        children.push_back(std::make_unique<TLine2D>(-1, P(0, 0), P(1, 0)));
        return Drawing.Doc.AddSourceBlock(std::make_unique<TSourceBlock2D>(-1, std::move(children), name));
    };
    TSourceBlock2D* bolt = source("BOLT");
    TSourceBlock2D* nut = source("NUT");
    auto* line = Drawing.Add(std::make_unique<TLine2D>(-1, P(0, 0), P(1, 0)), 1);
    auto* boltRef = Drawing.Add(std::make_unique<TBlock2D>(-1, bolt), 2);
    auto* circle = Drawing.Add(std::make_unique<TCerchio2D>(-1, P(0, 0), P(1, 0)), 1);
    auto* nutRef = Drawing.Add(std::make_unique<TBlock2D>(-1, nut), 2);
    auto* point = Drawing.Add(std::make_unique<TPunto2D>(-1, P(1, 1)), 1);
    auto* secondBolt = Drawing.Add(std::make_unique<TBlock2D>(-1, bolt), 1);
    auto* secondLine = Drawing.Add(std::make_unique<TLine2D>(-1, P(0, 1), P(1, 1)), 2);
    // Entities alternate between layers 1 and 2, and each layer lists its own in the order they
    // were added; both bolt references read "Block BOLT".
    Edit.SetDocument(&Drawing.Doc);
    const std::vector<std::string> rebuilt{
        "Drawing [0/0]",
        "  Layer: Layer_1 [2/1]",
        "    Line [" + Id(line) + "/3]",
        "    Circle [" + Id(circle) + "/6]",
        "    Point [" + Id(point) + "/2]",
        "    Block BOLT [" + Id(secondBolt) + "/12]",
        "  Layer: Layer_2 [3/1]",
        "    Block BOLT [" + Id(boltRef) + "/12]",
        "    Block NUT [" + Id(nutRef) + "/12]",
        "    Line [" + Id(secondLine) + "/3]",
    };
    EXPECT_EQ(Describe(Edit.TreeGeo()), rebuilt);

    // Added after the rebuild, the circle joins the end of layer 2, which is the dump's last line.
    auto* later = Drawing.Add(std::make_unique<TCerchio2D>(-1, P(5, 5), P(6, 5)), 2);
    std::vector<std::string> added = rebuilt;
    added.push_back("    Circle [" + Id(later) + "/6]");
    EXPECT_EQ(Describe(Edit.TreeGeo()), added);
}

// Entities added under an expanded layer and under a collapsed one: the
// first shows as the row right below its layer's last, the second as no
// row, and the rows that were there stay where they were.
TEST_F(InfoEditTest, AddedEntityShowsBelowTheRowsOfItsExpandedLayer)
{
    std::vector<TObject2D*> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back(Drawing.Add(std::make_unique<TLine2D>(-1, P(i, 0), P(i, 1)), 1));
    Drawing.Add(std::make_unique<TPunto2D>(-1, P(5, 5)), 2);
    Edit.SetDocument(&Drawing.Doc);
    TGeoTreeView& tree = Edit.TreeGeo();
    tree.resize(300, 400);
    tree.expandItem(tree.Root());
    // Only the root and layer 1 are expanded; layer 2 stays collapsed.
    tree.expandItem(tree.Item(lines[0]->TreeNode()).parent());
    std::vector<QRect> rows;
    for (TObject2D* line : lines)
        rows.push_back(tree.visualItemRect(tree.Item(line->TreeNode())));
    // A valid rectangle means the last line's row is shown.
    ASSERT_TRUE(rows.back().isValid());

    auto* added = Drawing.Add(std::make_unique<TLine2D>(-1, P(9, 0), P(9, 1)), 1);
    auto* hidden = Drawing.Add(std::make_unique<TPunto2D>(-1, P(6, 6)), 2);
    const QRect row = tree.visualItemRect(tree.Item(added->TreeNode()));
    // QRect's bottom is top plus height minus one, so the new row starts one pixel below the last
    // one.
    EXPECT_EQ(row.top(), rows.back().bottom() + 1);
    EXPECT_EQ(row.height(), rows.back().height());
    EXPECT_EQ(tree.itemAt(row.center()), tree.Item(added->TreeNode()));
    // An item under a collapsed layer has no rectangle.
    EXPECT_FALSE(tree.visualItemRect(tree.Item(hidden->TreeNode())).isValid());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(tree.visualItemRect(tree.Item(lines[i]->TreeNode())), rows[i]) << i;
}

TEST_F(InfoEditTest, EntityPageFromTheTreeIsEditedAppliedAndUndone)
{
    // The monitor records the status messages shown during the test.
    kbtest::TRecordingWorkMonitor monitor;
    auto* line = Drawing.Add(std::make_unique<TLine2D>(-1, P(0, 0), P(10, 0)), 1);
    Edit.SetDocument(&Drawing.Doc);
    TObject2D* selected = nullptr;
    Edit.OnObjectSelected = [&](TObject2D& object) { selected = &object; };
    Edit.SetCommandPage(InfoEditPage::Line); // read-only until the click
    ClickNode(*line);

    EXPECT_EQ(selected, line);
    QTableWidget& grid = Edit.Grid();
    EXPECT_EQ(QStringToAnsi(Edit.GroupBox().title()), "Line");
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(QStringToAnsi(grid.verticalHeaderItem(1)->text()), "End point");
    EXPECT_EQ(QStringToAnsi(grid.horizontalHeaderItem(1)->text()), "Y");
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"0", "10"}));
    EXPECT_NE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid.item(1, 0)->flags() & Qt::ItemIsEditable);
    ASSERT_EQ(Edit.Buttons().size(), 1u);
    EXPECT_EQ(QStringToAnsi(Edit.Buttons()[0]->text()), "Apply");

    // Row 1 is the end point and column 0 its X, changed from 10 to 20.
    Type(1, 0, "20");
    Edit.Buttons()[0]->click();
    EXPECT_EQ(line->Points().Get(1).X, 20.0);
    ASSERT_EQ(Drawing.Journal.Steps().size(), 1u);
    EXPECT_EQ(Drawing.Journal.Steps()[0].Kind, TUndoKind::NodeEdit);
    // Apply leaves a single status message, the empty one.
    EXPECT_EQ(monitor.StatusMessages, (std::vector<std::string>{""}));

    Drawing.Journal.Undo();
    EXPECT_EQ(line->Points().Get(1).X, 10.0);
    // After the undo the group box is hidden.
    EXPECT_TRUE(Edit.GroupBox().isHidden());
}

TEST_F(InfoEditTest, ApplyWithUnreadableCellShowsTheErrorAndKeepsTheEntity)
{
    kbtest::TRecordingNotifier notifier;
    // No layer is passed for the circle.
    auto* circle = Drawing.Add(std::make_unique<TCerchio2D>(-1, P(0, 0), P(5, 0)));
    Edit.SetDocument(&Drawing.Doc);
    ClickNode(*circle);
    Type(1, 0, "five");
    // Apply is the last button.
    Edit.Buttons().back()->click();
    // One message quotes the unreadable text; the entity is unchanged and no journal step is
    // recorded, so the failed parse stops the apply before anything changes.
    ASSERT_EQ(notifier.Messages().size(), 1u);
    EXPECT_NE(notifier.Messages()[0].Text.find("'five'"), std::string::npos);
    EXPECT_EQ(circle->Points().Get(1).X, 5.0);
    EXPECT_TRUE(Drawing.Journal.Steps().empty());
}

TEST_F(InfoEditTest, CommandPagesShowValuesAndReadouts)
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, "Geometry");
    tabs.addTab(new QWidget, "Machining");
    // Starting on the second tab checks that choosing a command page switches back to the first.
    tabs.setCurrentIndex(1);
    Edit.SetTabControl(&tabs);
    std::vector<int> changedRows;
    Edit.OnCellChange = [&](int row, int) { changedRows.push_back(row); };

    Edit.SetCommandPage(InfoEditPage::Fillet);
    EXPECT_EQ(tabs.currentIndex(), 0);
    QTableWidget& grid = Edit.Grid();
    EXPECT_EQ(QStringToAnsi(grid.verticalHeaderItem(0)->text()), "Radius");
    EXPECT_EQ(QStringToAnsi(grid.horizontalHeaderItem(0)->text()), "Value");
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"25"}));
    // A comma is accepted as the decimal point and written back as a dot; the value reads 2.5
    // through both the edit and InfoEditPanel().
    Type(0, 0, "2,5");
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"2.5"}));
    EXPECT_EQ(Edit.GetValue(0), 2.5);
    EXPECT_EQ(InfoEditPanel()->GetValue(0), 2.5);
    EXPECT_EQ(changedRows, (std::vector<int>{0}));

    Edit.SetCommandPage(InfoEditPage::Line);
    // The Line page offers no editing and only reads out values.
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    TLiveReadoutSink& readout = Edit;
    readout.ShowLineInfo(P(0, 0), P(3, 4));
    // For (0,0) to (3,4) the 5 matches the length √(3² + 4²) and 53.13 the angle atan(4/3) in
    // degrees.
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"0", "3", "3", "5", "53.13"}));

    // Every row caption fits its column ("Start point", not "Start poir").
    const QFontMetrics metrics(grid.verticalHeader()->font());
    // The header must be strictly wider than each caption's advance.
    for (int row = 0; row < grid.rowCount(); ++row)
        EXPECT_GT(grid.verticalHeader()->width(), metrics.horizontalAdvance(grid.verticalHeaderItem(row)->text()))
            << QStringToAnsi(grid.verticalHeaderItem(row)->text());

    Edit.SetCommandPage(InfoEditPage::Polyline);
    // The Polyline page hides the grid, shows two buttons and sets the group box to a fixed height
    // of 120.
    EXPECT_TRUE(grid.isHidden());
    EXPECT_EQ(Edit.Buttons().size(), 2u);
    EXPECT_EQ(Edit.GroupBox().height(), 120);
}

} // namespace
