// The operations tree's own editing (offscreen): drops reorder the nodes and
// the list alike, an in-place edit changes the comment, the program's
// captions do not, and the show/hide button.

#include "app/mainwin/OperationsTree.h"
#include "app/mainwin/OperationsTreeEdit.h"

#include "cam/ops/OpManager.h"
#include "core/settings/Language.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Each test starts from one root holding four operations, commented A, B, C and D. The root is
// expanded and the widget laid out, so list index i and child i of the root name the same
// operation.
struct OperationsTreeEditTest : ::testing::Test {
    OperationsTreeEditTest()
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        auto* layout = new QVBoxLayout(&Tab);
        Tree = new QTreeWidget(&Tab);
        layout->addWidget(Tree);
        View = std::make_unique<TOperationsTreeView>(*Tree);
        // The operation nodes are read as children of top-level item 0. Node, TreeOrder and the
        // drops below all address them this way.
        Manager.InitTree(*View);
        for (const char* name : {"A", "B", "C", "D"}) {
            auto op = std::make_unique<TOpManagerField>(1);
            op->Comment = name;
            // The node is built from the operation the manager stores, so the tree and the list
            // both start in A to D order.
            AddOperationNode(*View, *Manager.AddOperation(std::move(op)));
        }
        // The show/hide callback only counts its calls, in Toggles.
        Edit = new TOperationsTreeEdit(*Tree, Manager, [this] { ++Toggles; });
        // Expanding the root gives the operation rows on-screen rectangles, and DropOn aims at
        // their centres.
        Tree->topLevelItem(0)->setExpanded(true);
        Tab.resize(300, 400);
        Tab.show();
        // Processing events lets the shown tree lay out its rows before any rectangle is measured.
        QApplication::processEvents();
    }
    ~OperationsTreeEditTest() override
    {
        Manager.DeleteAll();
        SetLanguageIni(nullptr);
    }
    QTreeWidgetItem* Node(int i) const { return Tree->topLevelItem(0)->child(i); }
    // Concatenates the comments in the manager's order, giving "ABCD" at the start. The cast is
    // needed because Operation is called on the non-const manager.
    std::string ListOrder() const
    {
        std::string order;
        for (int i = 0; i < Manager.Count(); ++i)
            order += const_cast<TOpManager&>(Manager).Operation(i).Comment;
        return order;
    }
    // Concatenates the comments of the root's children in tree order, reading each one back from
    // its node.
    std::string TreeOrder() const
    {
        std::string order;
        for (int i = 0; i < Tree->topLevelItem(0)->childCount(); ++i)
            order += TOperationsTreeView::Operation(Node(i))->Comment;
        return order;
    }
    // A drag entering the tree and dropped at the middle of target's row,
    // through the viewport's event path.
    void DropOn(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
    {
        Tree->setCurrentItem(dragged);
        // With no target, the drop is aimed at empty space 5 pixels in from the left and 3 above
        // the viewport's bottom.
        const QPoint at = target ? Tree->visualItemRect(target).center() : QPoint(5, Tree->viewport()->height() - 3);
        QMimeData data;
        // A drop goes to the widget that took the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Tree->viewport(), &enter);
        // The drop only reaches the tree after an accepted entry, so on failure the helper returns
        // here without dropping.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Tree->viewport(), &drop);
    }

    QWidget Tab;
    QTreeWidget* Tree = nullptr;
    std::unique_ptr<TOperationsTreeView> View;
    TOpManager Manager;
    TOperationsTreeEdit* Edit = nullptr;
    int Toggles = 0;
};

TEST_F(OperationsTreeEditTest, DropsMoveTheNodeAndTheOperation)
{
    struct TCase {
        int From, To;
        const char* Order;
    };
    // A dropped node takes its target's index. B (1) onto C (2) gives ACBD, and D (3) onto B (1)
    // gives ADBC. A node dropped on itself leaves ABCD.
    const TCase cases[] = {{1, 2, "ACBD"}, {1, 3, "ACDB"}, {3, 1, "ADBC"}, {2, 2, "ABCD"}};
    // Before each case, each letter's node is dropped onto index i with DropOnto, which by the
    // same rule puts letter i back at index i. For example, from ACBD, B at 2 dropped onto C at 1
    // gives ABCD.
    for (const TCase& c : cases) {
        // Back to A, B, C, D.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (TOperationsTreeView::Operation(Node(j))->Comment == std::string(1, char('A' + i)))
                    Edit->DropOnto(Node(j), Node(i));
        ASSERT_EQ(TreeOrder(), "ABCD");
        // After the drop the moved node sits at index To, so its child count is compared there.
        const int children = Node(c.From)->childCount();
        DropOn(Node(c.From), Node(c.To));
        EXPECT_EQ(TreeOrder(), c.Order) << c.From << " onto " << c.To;
        EXPECT_EQ(ListOrder(), c.Order);
        EXPECT_EQ(Node(c.To)->childCount(), children) << "the node keeps its parameters and toolpath";
    }
    // Onto empty space, the root or a child node: nothing.
    DropOn(Node(0), nullptr);
    DropOn(Node(0), Tree->topLevelItem(0));
    DropOn(Node(0), Node(2)->child(1));
    // A child node dragged onto an operation row moves nothing either.
    DropOn(Node(0)->child(0), Node(2));
    EXPECT_EQ(TreeOrder(), "ABCD");
    EXPECT_EQ(ListOrder(), "ABCD");
}

TEST_F(OperationsTreeEditTest, InPlaceEditRenamesTheOperation)
{
    QTreeWidgetItem* second = Node(1);
    Tree->setCurrentItem(second);
    Tree->editItem(second);
    auto* editor = Tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "B") << "the comment alone, not the caption";
    editor->selectAll();
    QTest::keyClicks(editor, "finishing");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits on the next turn
    EXPECT_EQ(Manager.Operation(1).Comment, "finishing");
    // The row shows the full caption, which contains the new comment, while the editor showed the
    // comment alone.
    EXPECT_NE(OperationCaption(Manager.Operation(1)).find("finishing"), std::string::npos);
    EXPECT_EQ(second->text(0).toStdString(), OperationCaption(Manager.Operation(1)));

    // The program's own captions rename nothing.
    UpdateOperationNode(*View, Manager.Operation(2));
    // Setting a row's text from code after a caption refresh leaves every comment as it was; only
    // a committed edit renames.
    second->setText(0, "typed by code");
    EXPECT_EQ(Manager.Operation(2).Comment, "C");
    EXPECT_EQ(Manager.Operation(1).Comment, "finishing");

    // Each click on the show/hide button reaches the callback given to the editor once.
    QTest::mouseClick(&Edit->sbtShowHidePath(), Qt::LeftButton);
    EXPECT_EQ(Toggles, 1);
}

} // namespace
