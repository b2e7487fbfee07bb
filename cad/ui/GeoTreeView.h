#pragma once
// TGeoTreeView: the entity tree of the geometry tab (TreeGeo). It follows
// the document through core/GeoTree.h: every added entity gets a node under
// the node of its layer, a deleted one loses it, a move to another layer
// moves it. Node texts and images are those of cad/GeoTreeNodes.h; each
// node carries its level's data (layer + 1, entity ID) and image index.
//
// The view is a scroll area of its own rather than an item view: it keeps
// the three levels in arrays of its own (the layer nodes in order, each
// layer's entity nodes in order) and paints only the rows in sight. The
// rows are the root, then (root expanded) each layer node followed (layer
// expanded) by its entities; the row of a node and the node of a row come
// from the layers' shown counts, so adding, deleting, moving, renaming a
// node or changing its image costs the same however large the drawing is
// (apart from binary searches and a move of the keys of one block of the
// layer's: cad/ui/NodeIdBlocks.h). A node of a large drawing takes about
// 20 bytes: the node (12), its slot (4) and its key in its layer's list (4).
//
// Promises:
// - Node ids are handed out by the tree, never reused, and stored in the
//   layers and entities. An id the tree no longer has (a layer's node from
//   before ClearGeoTree, a node already deleted) is treated as none: a
//   layer node is made anew, a delete does nothing.
// - A layer node is made only for a layer that gets an entity node.
// - An entity node joins the end of its layer; a layer node the end of the
//   root's. Since ids only grow, each layer's entity ids stay sorted.
// - Nodes start collapsed. A click on a row makes its node current and, on
//   release of the left button over the same node, emits itemClicked; a
//   click on a node's arrow or a double click toggles the node. The arrow
//   and page keys, Home and End move the current node; + and - expand and
//   collapse it, * expands it and the nodes below; another typed character
//   moves it to the next row that starts with it.
// - Main thread only.

#include "cad/panel/GeoTreeNodes.h"
#include "cad/ui/NodeIdBlocks.h"
#include "core/model/GeoTree.h"

#include <QAbstractScrollArea>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QStyleOptionViewItem;
class TGeoTreeView;
class TQV_01Cmp2D;

// A node of the tree as callers hold it: the view and the node's id. It
// stays safe to keep: once the node is gone it reads as none (false, empty
// text, no parent or children).
class TGeoTreeItem {
public:
    TGeoTreeItem() = default;
    TGeoTreeItem(const TGeoTreeView* view, TTreeNodeId id) : m_View(view), m_Id(id) {}

    // Whether the node is in the tree.
    explicit operator bool() const;
    TTreeNodeId Id() const { return m_Id; }
    QString text() const;
    QIcon icon() const;
    TGeoTreeItem parent() const;
    int childCount() const;
    TGeoTreeItem child(int index) const;
    // The row of child among this node's children; -1 when not one of them.
    int indexOfChild(const TGeoTreeItem& child) const;
    bool isExpanded() const;

    friend bool operator==(const TGeoTreeItem& a, const TGeoTreeItem& b)
    {
        return a.m_Id == b.m_Id && (a.m_Id == NoTreeNode || a.m_View == b.m_View);
    }

private:
    friend class TGeoTreeView;

    const TGeoTreeView* m_View = nullptr;
    TTreeNodeId m_Id = NoTreeNode;
};

class TGeoTreeView : public QAbstractScrollArea, public TGeoTree {
    Q_OBJECT

public:
    explicit TGeoTreeView(QWidget* parent = nullptr);
    ~TGeoTreeView() override;

    // The distinct entity texts (one per class, one per block name) the
    // nodes share; a node of a text beyond them holds a copy of its own.
    static constexpr size_t MaxSharedTexts = 4096;

    void AddObjectToGeoTree(TQV_20Layers& layers, TObject2D& object) override;
    void MoveGeoTreeNode(TQV_20Layers& layers, TObject2D& object, TTreeNodeId oldNode) override;
    void DeleteGeoTreeNode(TTreeNodeId node) override;
    void SetGeoTreeNodeText(TTreeNodeId node, const std::string& text) override;
    // Nested; the tree repaints once when the outermost bracket ends.
    void BeginUpdate() override;
    void EndUpdate() override;

    // The root, added when the tree is empty.
    TGeoTreeItem EnsureGeoTreeRoot();
    // A layer node under the root (made first when missing).
    TTreeNodeId AddLayerNode(const std::string& layerName, int layerIndex);
    // The entity's node under parent, stored in the entity; NoTreeNode (and
    // nothing stored) for a class the tree does not list or a parent that
    // is not a layer node of the tree.
    TTreeNodeId AddEntityNode(TTreeNodeId parent, TObject2D& object);

    // Empties the tree; the ids handed out so far no longer name nodes.
    void clear();
    // Empties the tree and forgets the layers' nodes (a new drawing).
    void ClearGeoTree(TQV_20Layers& layers);
    // ClearGeoTree, then a node for every entity of the document in order.
    void RebuildGeoTree(TQV_01Cmp2D& document);

    // The root; none when the tree is empty.
    TGeoTreeItem Root() const;
    // Every node, each before its children, in the order of the rows.
    std::vector<TGeoTreeItem> Items() const;
    // Bytes held by the nodes, their id slots, the layers' lists and the
    // nodes' own texts, capacity included; the texts entities share are not
    // counted.
    size_t HeldBytes() const;
    // The node of an id; none when the tree has no such node.
    TGeoTreeItem Item(TTreeNodeId node) const;
    static TTreeNodeId NodeId(const TGeoTreeItem& item);
    // 0 the root, 1 a layer, 2 an entity (0 for none).
    static int NodeLevel(const TGeoTreeItem& item);
    // Layer + 1 on a layer node, the entity's ID on an entity node, 0 on
    // the root.
    static int32_t NodeData(const TGeoTreeItem& item);
    static int NodeImage(const TGeoTreeItem& item);
    // Shows another image on the node (a layer switched off or on).
    void SetNodeImage(const TGeoTreeItem& item, int image);

    // The icons the image indexes stand for (the main window's image list).
    void SetImages(std::vector<QIcon> images);

    // The current node, shown highlighted; none at first.
    TGeoTreeItem currentItem() const;
    // Makes the node current and, while the view is shown, expands its
    // parents and scrolls its row into sight.
    void setCurrentItem(const TGeoTreeItem& item);
    void expandItem(const TGeoTreeItem& item) { SetExpanded(item, true); }
    void collapseItem(const TGeoTreeItem& item) { SetExpanded(item, false); }
    void expandAll();
    // Expands the node's parents and scrolls the least that shows its row.
    void scrollToItem(const TGeoTreeItem& item);
    // The node of the row at a point of the viewport; none below the rows.
    TGeoTreeItem itemAt(const QPoint& point) const;
    // The node's text and icon area in the viewport; empty while the node
    // has no row (a parent collapsed), outside the viewport while scrolled
    // out of sight.
    QRect visualItemRect(const TGeoTreeItem& item) const;
    // Rows shown (the root's, the layers' of an expanded root, the
    // entities' of expanded layers).
    int RowCount() const;
    int RowHeight() const;
    // The number of whole rows the viewport shows.
    int PageRows() const;

signals:
    void itemClicked(const TGeoTreeItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class TGeoTreeItem;

    // 12 bytes: a large drawing has a node per entity. A node is known by
    // its key (its id less m_FirstNode), which is also where m_Slots keeps
    // its slot. Its text is one of the shared texts (m_Texts) or, OwnText,
    // its own (m_OwnTexts): layers, the root, renamed nodes and texts
    // beyond the shared ones. Images are small indexes (one beyond int16 is
    // kept as the largest, which shows none).
    struct TNode {
        int32_t Data = 0;
        // The parent's key + 1; 0 for none (the root).
        uint32_t Parent = 0;
        uint16_t Text : 13 = 0;
        uint16_t Level : 2 = 0;
        uint16_t Expanded : 1 = 0;
        int16_t Image = 0;
    };
    static_assert(sizeof(TNode) == 12);
    static constexpr uint16_t OwnText = (1u << 13) - 1;
    // A node's text for NewNode: an index into m_Texts, or OwnText with
    // the text.
    struct TNodeText {
        uint16_t Shared = OwnText;
        QString Own;
    };
    // A layer node and its entity nodes in order (ascending).
    struct TLayerRows {
        TTreeNodeId Node = NoTreeNode;
        TNodeIdBlocks Entities;
    };
    // A row as a place in the levels: Layer -1 the root; Entity -1 the
    // layer's own row.
    struct TRowPlace {
        int Layer = -1;
        int Entity = -1;
    };

    // The text of an entity node: entities of one class share one string,
    // so the nodes of a large drawing do not each convert and hold a copy.
    TNodeText SharedText(const std::string& text);
    // The text of a node of its own.
    static TNodeText OwnNodeText(const std::string& text);
    // The node's text as NewNode takes it, to give another node.
    TNodeText TextToCopy(TTreeNodeId id, const TNode& node) const;
    const QString& Text(TTreeNodeId id, const TNode& node) const;
    TNodeKey Key(TTreeNodeId id) const { return static_cast<TNodeKey>(id - m_FirstNode); }
    TTreeNodeId IdOf(TNodeKey key) const { return m_FirstNode + key; }
    TTreeNodeId ParentOf(const TNode& node) const { return node.Parent == 0 ? NoTreeNode : IdOf(node.Parent - 1); }
    TNode* Node(TTreeNodeId id);
    const TNode* Node(TTreeNodeId id) const;
    // The item's node in its view; null for none.
    static const TNode* NodeOf(const TGeoTreeItem& item);
    // A node of a new id, known to Node, not yet in a parent's list.
    TNode& NewNode(TTreeNodeId id, TNodeText text, int image, int32_t data, int level, TTreeNodeId parent);
    void FreeNode(TTreeNodeId id);
    // A new entity node at the end of the layer (an index in m_Layers).
    TTreeNodeId AddEntity(size_t layer, TNodeText text, int image, int32_t data);
    TTreeNodeId LayerNode(TQV_20Layers& layers, int layer);
    // The index of the layer node in m_Layers; -1 when not a layer node.
    int LayerIndex(TTreeNodeId layerNode) const;
    // The index of the entity node in its layer's list; -1 when not there.
    int EntityIndex(const TLayerRows& layer, TTreeNodeId entity) const;
    int ShownEntities(const TLayerRows& layer) const;
    bool RootExpanded() const;

    // Rows and places (O(layers)).
    bool PlaceOfRow(int row, TRowPlace& place) const;
    // The place of the next row; false after the last.
    bool NextPlace(TRowPlace& place) const;
    // The row of a node; -1 when it has none (a parent collapsed).
    int RowOf(TTreeNodeId id) const;
    TTreeNodeId NodeAt(const TRowPlace& place) const;
    int RowAt(int y) const;
    int FirstRow() const;
    // The style option of a row, as paintEvent paints it and RowHeight
    // measures it, before the row's own text, icon and state.
    QStyleOptionViewItem ItemOption() const;

    void SetExpanded(const TGeoTreeItem& item, bool expanded);
    // The current node moves off a node about to go: to the next row of its
    // parent's, else the one before, else the parent.
    void MoveCurrentOff(TTreeNodeId id);
    void SetCurrent(TTreeNodeId id, bool scroll);
    void MoveCurrentToRow(int row);
    // Makes current the first row after the current one (round to the
    // top) whose text starts with the given one.
    void SearchRow(const QString& start);
    // Whether the point lies on the node's expand arrow.
    bool OnArrow(TTreeNodeId id, const QPoint& point) const;
    bool HasChildren(TTreeNodeId id, const TNode& node) const;
    int Indentation() const;

    // After the rows changed: the scroll bar and a repaint, now or when the
    // outermost update bracket ends.
    void RowsChanged();
    void UpdateScrollBar();
    void PaintRow(QPainter& painter, const QStyleOptionViewItem& base, TTreeNodeId id, int y);
    void PaintBranch(QPainter& painter, TTreeNodeId id, const TNode& node, int y) const;

    // The nodes, reused slots of a pool; m_Slots maps a key (an id less the
    // first handed out since the tree was last emptied) to its slot + 1, 0
    // where the node is gone.
    std::vector<TNode> m_Nodes;
    std::vector<uint32_t> m_FreeNodes;
    std::vector<uint32_t> m_Slots;
    TTreeNodeId m_FirstNode = NoTreeNode + 1;
    TTreeNodeId m_LastNode = NoTreeNode;
    TTreeNodeId m_Root = NoTreeNode;
    std::vector<TLayerRows> m_Layers;
    // The current node (keys move from it) and the selected one, shown
    // highlighted: the same but after the selected node was deleted.
    TTreeNodeId m_Current = NoTreeNode;
    TTreeNodeId m_Selected = NoTreeNode;
    TTreeNodeId m_Pressed = NoTreeNode;
    bool m_ReleaseOfDoubleClick = false;
    int m_UpdateDepth = 0;
    bool m_RowsChanged = false;
    mutable int m_RowHeight = 0;
    std::vector<QIcon> m_Images;
    // The entity texts converted since the tree was last emptied (the
    // first MaxSharedTexts distinct ones), by their text in the document.
    static_assert(MaxSharedTexts <= OwnText);
    std::vector<QString> m_Texts;
    std::unordered_map<std::string, uint16_t> m_TextIndex;
    // The last one found (the entities of a drawing come in runs of a class).
    const std::pair<const std::string, uint16_t>* m_LastText = nullptr;
    // The texts of the nodes that have their own, by key.
    std::unordered_map<TNodeKey, QString> m_OwnTexts;
};
