/*
 * Builds the geometry tree's popup and wires the tree's right click and left click to it. Both
 * clicks store the chosen layer node's id in m_SelectedLayerNode, which the layer items read back
 * through SelectedLayerNode. The layer items change the document's layer flags and the node images
 * together, then repaint the views once. The delete item works on the tree's current entity node
 * and records an undo step before deleting.
 */
#include "app/mainwin/TreeCommands.h"

#include "app/mainwin/ImageLists.h"
#include "cad/program/EventGuard.h"
#include "cad/scene/QVScene.h"
#include "cad/ui/GeoTreeView.h"
#include "core/file/UndoRedo.h"
#include "core/model/QV_01Cmp2D.h"

#include <QAction>
#include <QMenu>

#include <span>

namespace {

// Node depths in the tree: the root, its layer children, and their entity children.
constexpr int RootLevel = 0;
constexpr int LayerLevel = 1;
constexpr int EntityLevel = 2;

} // namespace

TTreeCommands::TTreeCommands(QWidget& owner, TGeoTreeView& tree, TQV_01Cmp2D& document, TQVScene& scene)
    : QObject(&owner), m_Tree(tree), m_Document(document), m_Scene(scene)
{
    m_PopupTreeGeo = new QMenu(&owner);
    m_PopupTreeGeo->setObjectName(QStringLiteral("PopupTreeGeo"));
    // There is no handler here: the dialog item calls OpenLayerDialog instead, and does nothing
    // while it is unset.
    m_mnuLayerDialog = AddItem("mnuLayerDialog", 22, nullptr);
    connect(m_mnuLayerDialog, &QAction::triggered, this, [this] {
        if (OpenLayerDialog)
            OpenLayerDialog();
    });
    m_mnuLayerOnOff = AddItem("mnuLayerOnOff", 21, &TTreeCommands::mnuLayerOnOffClick);
    m_mnuLayerHide = AddItem("mnuLayerHide", 23, &TTreeCommands::mnuLayerHideClick);
    m_mnuLayerShow = AddItem("mnuLayerShow", 20, &TTreeCommands::mnuLayerShowClick);
    m_mnuGeoDelete = AddItem("mnuGeoDelete", 28, &TTreeCommands::mnuGeoDeleteClick);

    m_Tree.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_Tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { TreeGeoContextPopup(position); });
    connect(&m_Tree, &TGeoTreeView::itemClicked, this, [this](const TGeoTreeItem& item) { TreeGeoClick(item); });
}

QAction* TTreeCommands::AddItem(const char* name, int image, void (TTreeCommands::*handler)())
{
    QAction* action = m_PopupTreeGeo->addAction(QString::fromLatin1(name));
    action->setObjectName(QString::fromLatin1(name));
    SetImage(*action, TImageList::File, image);
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { GuardedCall([&] { (this->*handler)(); }); });
    return action;
}

TGeoTreeItem TTreeCommands::SelectedLayerNode() const
{
    return m_Tree.Item(m_SelectedLayerNode);
}

void TTreeCommands::TreeGeoClick(const TGeoTreeItem& item)
{
    // The entity node's properties are the panel's own click (cad/ui/InfoEdit.h).
    if (!item)
        return;
    // A click on any other level clears the selection, so the layer items then do nothing.
    m_SelectedLayerNode = TGeoTreeView::NodeLevel(item) == LayerLevel ? TGeoTreeView::NodeId(item) : NoTreeNode;
}

bool TTreeCommands::TreeGeoContextPopup(const QPoint& position, bool show)
{
    const TGeoTreeItem item = m_Tree.itemAt(position);
    if (!item || TGeoTreeView::NodeLevel(item) == RootLevel)
        return false;
    // Cleared first so that an entity's popup leaves no layer selected from an earlier click.
    m_SelectedLayerNode = NoTreeNode;
    m_Tree.setCurrentItem(item);
    const bool layer = TGeoTreeView::NodeLevel(item) == LayerLevel;
    for (QAction* layerItem : {m_mnuLayerDialog, m_mnuLayerOnOff, m_mnuLayerHide, m_mnuLayerShow})
        layerItem->setVisible(layer);
    m_mnuGeoDelete->setVisible(!layer);
    if (layer)
        m_SelectedLayerNode = TGeoTreeView::NodeId(item);
    if (show)
        m_PopupTreeGeo->popup(m_Tree.viewport()->mapToGlobal(position));
    return true;
}

std::vector<TGeoTreeItem> TTreeCommands::LayerNodes() const
{
    std::vector<TGeoTreeItem> nodes;
    const TGeoTreeItem root = m_Tree.Root();
    for (int i = 0; i < root.childCount(); ++i)
        nodes.push_back(root.child(i));
    return nodes;
}

void TTreeCommands::ShowLayerState(const TGeoTreeItem& node, bool visible)
{
    // Node data counts layers from 1: data 1 is layer 0 and data 256 is layer 255; data 0, or data
    // above 256, changes nothing.
    const int layer = TGeoTreeView::NodeData(node) - 1;
    if (layer < 0 || layer > 255)
        return;
    m_Document.Layers().GetLayer(layer).SetVisible(visible ? 1 : 0);
    m_Tree.SetNodeImage(node, visible ? VisibleLayerImage : HiddenLayerImage);
}

void TTreeCommands::mnuLayerOnOffClick()
{
    const TGeoTreeItem selected = SelectedLayerNode();
    if (!selected)
        return;
    const int layer = TGeoTreeView::NodeData(selected) - 1;
    if (layer < 0 || layer > 255)
        return;
    // Toggles the layer: a layer whose flag is 0 is shown, and any other is hidden.
    ShowLayerState(selected, m_Document.Layers().GetLayer(layer).Visible() == 0);
    m_Document.RepaintViewports();
}

void TTreeCommands::mnuLayerHideClick()
{
    const TGeoTreeItem selected = SelectedLayerNode();
    if (!selected)
        return;
    for (const TGeoTreeItem& node : LayerNodes())
        ShowLayerState(node, node == selected);
    m_Document.RepaintViewports();
}

void TTreeCommands::mnuLayerShowClick()
{
    // Shows every layer, but only when a layer node is selected.
    if (!SelectedLayerNode())
        return;
    for (const TGeoTreeItem& node : LayerNodes())
        ShowLayerState(node, true);
    m_Document.RepaintViewports();
}

void TTreeCommands::mnuGeoDeleteClick()
{
    const TGeoTreeItem item = m_Tree.currentItem();
    if (!item || TGeoTreeView::NodeLevel(item) != EntityLevel)
        return;
    const int32_t id = TGeoTreeView::NodeData(item);
    // The overlay is cleared even when the object is already gone.
    m_Scene.ClearOverlay();
    if (!m_Document.GetObject(id))
        return;
    // The undo step is recorded while the object still exists, and skipped when there is no
    // journal.
    if (UndoJournal())
        UndoJournal()->AddUndo(TUndoKind::Delete, {id});
    m_Document.DeleteObject(id);
    // Only the one deleted id is refreshed.
    m_Document.RefreshViewports(std::span(&id, 1));
}
