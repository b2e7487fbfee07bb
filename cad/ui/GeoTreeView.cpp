/*
 * Keeps the nodes of the geometry tab's entity tree and carries out the tree's changes. Nodes live
 * in a pool (m_Nodes) whose freed slots are reused. m_Slots maps an id's key (id less m_FirstNode)
 * to slot + 1, and each layer's TLayerRows lists its entity keys in order. TGeoTreeItem keeps only
 * a view and an id and looks the node up again on every call, so an item whose node was freed, or
 * emptied by clear, reads as none. Entity texts are shared, converted once per distinct string;
 * other nodes hold their own. Every change ends in RowsChanged, and BeginUpdate/EndUpdate brackets
 * gather the changes into one repaint.
 */
#include "cad/ui/GeoTreeView.h"

#include "cad/ui/AnsiText.h"
#include "core/model/ClassCast.h"
#include "core/model/GraphicObjList.h"
#include "core/model/GraphicObject.h"
#include "core/model/Layers.h"
#include "core/model/ObjectPrefetch.h"
#include "core/model/QV_01Cmp2D.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// --- TGeoTreeItem ------------------------------------------------------------------------

TGeoTreeItem::operator bool() const
{
    // NodeOf looks the id up in the view's slot table, so a deleted node, or one from before
    // clear, gives false.
    return TGeoTreeView::NodeOf(*this) != nullptr;
}

QString TGeoTreeItem::text() const
{
    const TGeoTreeView::TNode* node = TGeoTreeView::NodeOf(*this);
    return node ? m_View->Text(m_Id, *node) : QString();
}

QIcon TGeoTreeItem::icon() const
{
    const TGeoTreeView::TNode* node = TGeoTreeView::NodeOf(*this);
    // An index outside the icons given to SetImages gives no icon. This includes a negative index
    // and one that SmallImage clamped to INT16_MAX.
    if (!node || node->Image < 0 || node->Image >= static_cast<int>(m_View->m_Images.size()))
        return QIcon();
    return m_View->m_Images[static_cast<size_t>(node->Image)];
}

TGeoTreeItem TGeoTreeItem::parent() const
{
    const TGeoTreeView::TNode* node = TGeoTreeView::NodeOf(*this);
    // Parent holds the parent's key + 1, so 0 marks the root, which has no parent item.
    return node && node->Parent != 0 ? TGeoTreeItem(m_View, m_View->ParentOf(*node)) : TGeoTreeItem();
}

int TGeoTreeItem::childCount() const
{
    const TGeoTreeView::TNode* node = TGeoTreeView::NodeOf(*this);
    // An entity has no children. The root's children are the layers in m_Layers, and a layer's
    // children are its entity keys.
    if (!node || node->Level == 2)
        return 0;
    if (node->Level == 0)
        return static_cast<int>(m_View->m_Layers.size());
    // LayerIndex searches m_Layers linearly and returns -1 for a layer node that has gone from it.
    const int layer = m_View->LayerIndex(m_Id);
    return layer < 0 ? 0 : static_cast<int>(m_View->m_Layers[static_cast<size_t>(layer)].Entities.size());
}

TGeoTreeItem TGeoTreeItem::child(int index) const
{
    // childCount is 0 for a missing node, so this check also keeps Node(m_Id) below from being
    // null.
    if (index < 0 || index >= childCount())
        return TGeoTreeItem();
    const auto row = static_cast<size_t>(index);
    if (m_View->Node(m_Id)->Level == 0)
        return TGeoTreeItem(m_View, m_View->m_Layers[row].Node);
    return TGeoTreeItem(m_View,
                        m_View->IdOf(m_View->m_Layers[static_cast<size_t>(m_View->LayerIndex(m_Id))].Entities[row]));
}

int TGeoTreeItem::indexOfChild(const TGeoTreeItem& child) const
{
    // parent() goes through the node table, so a stale child or a child of another node is refused
    // before any index is searched.
    if (!*this || !child || child.parent() != *this)
        return -1;
    if (m_View->Node(m_Id)->Level == 0)
        return m_View->LayerIndex(child.m_Id);
    return m_View->EntityIndex(m_View->m_Layers[static_cast<size_t>(m_View->LayerIndex(m_Id))], child.m_Id);
}

bool TGeoTreeItem::isExpanded() const
{
    const TGeoTreeView::TNode* node = TGeoTreeView::NodeOf(*this);
    return node && node->Expanded;
}

// --- Nodes ---------------------------------------------------------------------------------

TGeoTreeView::~TGeoTreeView() = default;

TGeoTreeView::TNode* TGeoTreeView::Node(TTreeNodeId id)
{
    // Forwards to the const lookup; the const_cast is sound because this object is not const.
    return const_cast<TNode*>(std::as_const(*this).Node(id));
}

const TGeoTreeView::TNode* TGeoTreeView::NodeOf(const TGeoTreeItem& item)
{
    return item.m_View ? item.m_View->Node(item.m_Id) : nullptr;
}

const TGeoTreeView::TNode* TGeoTreeView::Node(TTreeNodeId id) const
{
    // Ids below m_FirstNode come from before the last clear, and the unsigned difference rejects
    // them. Example: m_FirstNode 101, id 105 gives key 4, and m_Slots[4] = 3 means m_Nodes[2].
    if (id < m_FirstNode || id - m_FirstNode >= m_Slots.size())
        return nullptr;
    const uint32_t slot = m_Slots[id - m_FirstNode];
    return slot == 0 ? nullptr : &m_Nodes[slot - 1];
}

namespace {

int16_t SmallImage(int image)
{
    // The value is clamped into Image's int16 range; for example, 40000 is stored as 32767.
    return static_cast<int16_t>(std::clamp(image, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}

// Room for needed elements: a vector that must grow grows by a quarter,
// not twice its size, so that a large drawing's nodes leave little unused.
template <class T>
void ReserveFor(std::vector<T>& items, size_t needed)
{
    // Example: size and capacity 1000, needing 1001, reserves max(1001, 1000 + 250 + 16) = 1266.
    if (needed > items.capacity())
        items.reserve(std::max(needed, items.size() + items.size() / 4 + 16));
}

} // namespace

TGeoTreeView::TNode& TGeoTreeView::NewNode(TTreeNodeId id, TNodeText text, int image, int32_t data, int level,
                                           TTreeNodeId parent)
{
    // Keys and slots are 32 bits: past them (billions of nodes handed out
    // since the tree was emptied) the tree takes no more.
    const uint64_t key = id - m_FirstNode;
    // Parent stores key + 1 and a slot is the pool size + 1, so both the key and the pool size
    // must stay below UINT32_MAX.
    if (key >= UINT32_MAX || m_Nodes.size() >= UINT32_MAX)
        throw std::length_error("entity tree: too many nodes");
    // New slots are filled with 0, meaning that no node is there yet.
    if (key >= m_Slots.size()) {
        ReserveFor(m_Slots, key + 1);
        m_Slots.resize(key + 1, 0);
    }
    if (m_FreeNodes.empty())
        ReserveFor(m_Nodes, m_Nodes.size() + 1);
    // Every step that can throw (growing slots, reserving, storing the own text) comes before the
    // node is linked, so a throw leaves no half-made node.
    if (text.Shared == OwnText)
        m_OwnTexts[static_cast<TNodeKey>(key)] = std::move(text.Own);
    // Nothing below throws.
    uint32_t slot = 0;
    if (m_FreeNodes.empty()) {
        m_Nodes.emplace_back();
        // Slots are 1-based: slot n is m_Nodes[n - 1], and 0 means none.
        slot = static_cast<uint32_t>(m_Nodes.size());
    } else {
        slot = m_FreeNodes.back();
        m_FreeNodes.pop_back();
    }
    m_Slots[key] = slot;
    TNode& made = m_Nodes[slot - 1];
    made.Data = data;
    made.Parent = parent == NoTreeNode ? 0 : Key(parent) + 1;
    made.Text = text.Shared;
    made.Level = static_cast<uint16_t>(level);
    made.Expanded = false;
    made.Image = SmallImage(image);
    return made;
}

TTreeNodeId TGeoTreeView::AddEntity(size_t layer, TNodeText text, int image, int32_t data)
{
    // The id is taken from the counter even if adding fails; ids are never given out again.
    TLayerRows& rows = m_Layers[layer];
    const TTreeNodeId id = ++m_LastNode;
    NewNode(id, std::move(text), image, data, 2, rows.Node);
    try {
        rows.Entities.push_back(Key(id));
    } catch (...) {
        FreeNode(id);
        throw;
    }
    return id;
}

void TGeoTreeView::FreeNode(TTreeNodeId id)
{
    // Unknown or already freed ids are ignored, so freeing twice does nothing.
    if (id < m_FirstNode || id - m_FirstNode >= m_Slots.size())
        return;
    uint32_t& slot = m_Slots[id - m_FirstNode];
    if (slot == 0)
        return;
    if (m_Nodes[slot - 1].Text == OwnText)
        m_OwnTexts.erase(Key(id));
    // The slot is wiped and queued for NewNode to reuse. The id's slot entry stays 0, so the id
    // stays dead.
    m_Nodes[slot - 1] = TNode();
    m_FreeNodes.push_back(slot);
    slot = 0;
}

TGeoTreeView::TNodeText TGeoTreeView::SharedText(const std::string& text)
{
    // The entities of a drawing come in runs of one class, so the last text found is checked
    // before hashing. The pointer stays valid because an unordered_map element does not move on
    // rehash.
    if (m_LastText && m_LastText->first == text)
        return TNodeText{m_LastText->second, QString()};
    if (const auto found = m_TextIndex.find(text); found != m_TextIndex.end()) {
        m_LastText = &*found;
        return TNodeText{found->second, QString()};
    }
    // Past MaxSharedTexts distinct texts, a node keeps a converted copy of its own.
    if (m_Texts.size() >= MaxSharedTexts)
        return OwnNodeText(text);
    m_Texts.push_back(AnsiToQString(text));
    const auto index = static_cast<uint16_t>(m_Texts.size() - 1);
    try {
        m_LastText = &*m_TextIndex.emplace(text, index).first;
    } catch (...) {
        m_Texts.pop_back();
        throw;
    }
    return TNodeText{index, QString()};
}

TGeoTreeView::TNodeText TGeoTreeView::OwnNodeText(const std::string& text)
{
    return TNodeText{OwnText, AnsiToQString(text)};
}

TGeoTreeView::TNodeText TGeoTreeView::TextToCopy(TTreeNodeId id, const TNode& node) const
{
    // An own text is copied out as a string; a shared text passes only its index.
    return node.Text == OwnText ? TNodeText{OwnText, Text(id, node)} : TNodeText{node.Text, QString()};
}

const QString& TGeoTreeView::Text(TTreeNodeId id, const TNode& node) const
{
    if (node.Text != OwnText)
        return m_Texts[node.Text];
    // A reference is returned, so an own-text node without an entry gets a static empty string
    // rather than a temporary.
    static const QString none;
    const auto own = m_OwnTexts.find(Key(id));
    return own == m_OwnTexts.end() ? none : own->second;
}

int TGeoTreeView::LayerIndex(TTreeNodeId layerNode) const
{
    for (size_t i = 0; i < m_Layers.size(); ++i) {
        if (m_Layers[i].Node == layerNode)
            return static_cast<int>(i);
    }
    return -1;
}

int TGeoTreeView::EntityIndex(const TLayerRows& layer, TTreeNodeId entity) const
{
    return static_cast<int>(layer.Entities.IndexOf(Key(entity)));
}

// --- The tree's changes ----------------------------------------------------------------------

TGeoTreeItem TGeoTreeView::EnsureGeoTreeRoot()
{
    // The root is made once, with an id from the same counter as every other node.
    if (m_Root == NoTreeNode) {
        m_Root = ++m_LastNode;
        const TGeoTreeNode root = GeoTreeRootNode();
        // The root has level 0, data 0 and no parent.
        NewNode(m_Root, OwnNodeText(root.Text), root.Image, 0, 0, NoTreeNode);
        RowsChanged();
    }
    return Root();
}

TTreeNodeId TGeoTreeView::AddLayerNode(const std::string& layerName, int layerIndex)
{
    const TTreeNodeId root = EnsureGeoTreeRoot().Id();
    // Reserved first so the push_back below does not have to grow the array after the node exists.
    // Data is layerIndex + 1 (layer 0 gives 1), which leaves 0 for the root.
    m_Layers.reserve(m_Layers.size() + 1);
    const TTreeNodeId id = ++m_LastNode;
    const TGeoTreeNode node = GeoTreeLayerNode(layerName);
    NewNode(id, OwnNodeText(node.Text), node.Image, layerIndex + 1, 1, root);
    m_Layers.push_back(TLayerRows{id, TNodeIdBlocks()});
    RowsChanged();
    return id;
}

TTreeNodeId TGeoTreeView::AddEntityNode(TTreeNodeId parent, TObject2D& object)
{
    const int layer = LayerIndex(parent);
    const std::optional<TGeoTreeNode> node = GeoTreeEntityNode(object);
    // layer < 0 also covers a parent that is a node but not a layer node.
    if (layer < 0 || parent == NoTreeNode || !node)
        return NoTreeNode;
    const TTreeNodeId id = AddEntity(static_cast<size_t>(layer), SharedText(node->Text), node->Image, object.ID());
    object.SetTreeNode(id);
    RowsChanged();
    return id;
}

TTreeNodeId TGeoTreeView::LayerNode(TQV_20Layers& layers, int layer)
{
    TQV_21Layer& l = layers.GetLayer(layer);
    // A layer's stored id that names no node (none yet, or from before ClearGeoTree) gets a new
    // layer node.
    if (!Node(l.TreeNode()))
        l.SetTreeNode(AddLayerNode(l.Name(), layer));
    return l.TreeNode();
}

void TGeoTreeView::AddObjectToGeoTree(TQV_20Layers& layers, TObject2D& object)
{
    // Checked before LayerNode so that an unlisted class does not leave an empty layer node
    // behind.
    if (!GeoTreeEntityNode(object))
        return;
    AddEntityNode(LayerNode(layers, object.Layer()), object);
}

void TGeoTreeView::MoveGeoTreeNode(TQV_20Layers& layers, TObject2D& object, TTreeNodeId oldNode)
{
    const TNode* old = Node(oldNode);
    // When the old id is not an entity node, the object simply gets a new node.
    if (!old || old->Level != 2) {
        AddObjectToGeoTree(layers, object);
        return;
    }
    // LayerNode may add a node and grow m_Nodes, which invalidates old; it is therefore looked up
    // again before use.
    const int layer = LayerIndex(LayerNode(layers, object.Layer()));
    // The node keeps its text and image (a renamed or switched node stays so).
    old = Node(oldNode);
    const TTreeNodeId id = AddEntity(static_cast<size_t>(layer), TextToCopy(oldNode, *old), old->Image, object.ID());
    object.SetTreeNode(id);
    // DeleteGeoTreeNode moves the current node off the old one. The flags saved here put the
    // current and selected node on the new node instead.
    const bool wasCurrent = m_Current == oldNode;
    const bool wasSelected = m_Selected == oldNode;
    DeleteGeoTreeNode(oldNode);
    if (wasCurrent)
        m_Current = id;
    if (wasSelected)
        m_Selected = id;
    RowsChanged();
}

void TGeoTreeView::DeleteGeoTreeNode(TTreeNodeId node)
{
    const TNode* gone = Node(node);
    if (!gone)
        return;
    // Deleting the root empties the whole tree.
    if (gone->Level == 0) {
        clear();
        return;
    }
    // A current node below a deleted layer's goes off as the layer's would.
    if (const TNode* current = Node(m_Current); current && ParentOf(*current) == node && gone->Level == 1)
        m_Current = node;
    MoveCurrentOff(node);
    if (gone->Level == 1) {
        const auto layer = static_cast<size_t>(LayerIndex(node));
        // Every entity node of the layer is freed, and then the layer's row list is removed.
        m_Layers[layer].Entities.ForEach([this](TNodeKey entity) { FreeNode(IdOf(entity)); });
        m_Layers.erase(m_Layers.begin() + static_cast<std::ptrdiff_t>(layer));
    } else {
        m_Layers[static_cast<size_t>(LayerIndex(ParentOf(*gone)))].Entities.Erase(Key(node));
    }
    FreeNode(node);
    RowsChanged();
}

void TGeoTreeView::SetGeoTreeNodeText(TTreeNodeId node, const std::string& text)
{
    if (TNode* named = Node(node)) {
        // A rename always gives the node a text of its own, leaving the shared text unchanged for
        // other nodes.
        m_OwnTexts[Key(node)] = AnsiToQString(text);
        named->Text = OwnText;
        viewport()->update();
    }
}

void TGeoTreeView::BeginUpdate()
{
    // Only the outermost BeginUpdate turns painting off.
    if (m_UpdateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TGeoTreeView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (m_UpdateDepth == 0)
        return;
    if (--m_UpdateDepth > 0)
        return;
    // Changes recorded inside the bracket are applied once here, before painting is turned back
    // on.
    if (m_RowsChanged)
        RowsChanged();
    setUpdatesEnabled(true);
}

void TGeoTreeView::clear()
{
    // The memory of a large drawing's nodes goes with them.
    std::vector<TNode>().swap(m_Nodes);
    std::vector<uint32_t>().swap(m_FreeNodes);
    std::vector<uint32_t>().swap(m_Slots);
    std::vector<TLayerRows>().swap(m_Layers);
    std::unordered_map<TNodeKey, QString>().swap(m_OwnTexts);
    // No node uses the shared texts any more.
    std::vector<QString>().swap(m_Texts);
    std::unordered_map<std::string, uint16_t>().swap(m_TextIndex);
    m_LastText = nullptr;
    // m_FirstNode moves past every id handed out so far. Old ids then fall below it and Node
    // rejects them, while keys start again from 0.
    m_FirstNode = m_LastNode + 1;
    m_Root = NoTreeNode;
    m_Current = m_Selected = m_Pressed = NoTreeNode;
    RowsChanged();
}

void TGeoTreeView::ClearGeoTree(TQV_20Layers& layers)
{
    clear();
    // Each layer's stored node id is reset, so LayerNode makes fresh layer nodes.
    for (int layer = 0; layer < TQV_20Layers::LayerCount; ++layer)
        layers.GetLayer(layer).SetTreeNode(NoTreeNode);
}

void TGeoTreeView::RebuildGeoTree(TQV_01Cmp2D& document)
{
    BeginUpdate();
    TQV_20Layers& layers = document.Layers();
    ClearGeoTree(layers);
    TGeoTreeEntityNodes nodes;
    // The estimate is one node per object plus the layer nodes and the root.
    m_Nodes.reserve(static_cast<size_t>(document.ObjectsCount()) + TQV_20Layers::LayerCount + 1);
    m_Slots.reserve(m_Nodes.capacity());
    try {
        // The index in m_Layers of each layer's node, once made.
        std::vector<int> layerRows(TQV_20Layers::LayerCount, -1);
        TClassCast<TObject2D> as2D;
        TGraphicObjIterator it = document.ObjectsIterator();
        // The objects a few places ahead are asked for: one object's work
        // is shorter than a wait on memory.
        constexpr size_t Ahead = 8;
        std::array<TGraphicObject*, Ahead> ahead{};
        ahead[0] = it.First();
        for (size_t i = 1; i < Ahead && ahead[0]; ++i)
            ahead[i] = it.Next();
        for (TGraphicObject* a : ahead)
            PrefetchObject(a);
        // The array is a ring: slot at holds the object to handle now and is refilled with the one
        // Ahead places further on. Example: at 7 is followed by 0.
        for (size_t at = 0;; at = (at + 1) % Ahead) {
            TGraphicObject* object = ahead[at];
            if (!object)
                break;
            // Null past the tail, and again on every further call.
            ahead[at] = it.Next();
            PrefetchObject(ahead[at]);
            TObject2D* object2D = as2D(object);
            // Helper objects of the program (not saved, not pickable) have
            // no node, as when they were added.
            if (!object2D || (!object2D->Saved() && !object2D->Pickable()))
                continue;
            // Cleared first, so an object that gets no node stores none.
            object2D->SetTreeNode(NoTreeNode);
            const TGeoTreeNode* node = nodes.Find(*object2D);
            if (!node)
                continue;
            int& row = layerRows[static_cast<size_t>(object2D->Layer())];
            if (row < 0)
                row = LayerIndex(LayerNode(layers, object2D->Layer()));
            const TTreeNodeId id =
                AddEntity(static_cast<size_t>(row), SharedText(node->Text), node->Image, object2D->ID());
            object2D->SetTreeNode(id);
        }
    } catch (...) {
        // No half tree: the ids already stored in the objects name no node.
        ClearGeoTree(layers);
        // EndUpdate is still called so the update depth stays balanced before rethrowing.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// --- Nodes as callers see them -------------------------------------------------------------------

TGeoTreeItem TGeoTreeView::Root() const
{
    return m_Root == NoTreeNode ? TGeoTreeItem() : TGeoTreeItem(this, m_Root);
}

size_t TGeoTreeView::HeldBytes() const
{
    // Capacities are counted, not sizes.
    size_t bytes = m_Nodes.capacity() * sizeof(TNode) + m_FreeNodes.capacity() * sizeof(uint32_t) +
                   m_Slots.capacity() * sizeof(uint32_t) + m_Layers.capacity() * sizeof(TLayerRows);
    for (const TLayerRows& layer : m_Layers)
        bytes += layer.Entities.HeldBytes();
    // A hash node of the own texts: its link, the key and the string.
    struct THashNode {
        void* Next;
        std::pair<TNodeKey, QString> Value;
    };
    // The bucket array plus one hash node per own text, then each string's character buffer.
    bytes += m_OwnTexts.bucket_count() * sizeof(void*) + m_OwnTexts.size() * sizeof(THashNode);
    for (const auto& own : m_OwnTexts)
        bytes += static_cast<size_t>(own.second.capacity()) * sizeof(QChar);
    return bytes;
}

std::vector<TGeoTreeItem> TGeoTreeView::Items() const
{
    // Every node is listed whether or not its parent is expanded: the root, then each layer
    // followed by its entities.
    std::vector<TGeoTreeItem> items;
    if (m_Root == NoTreeNode)
        return items;
    items.emplace_back(this, m_Root);
    for (const TLayerRows& layer : m_Layers) {
        items.emplace_back(this, layer.Node);
        layer.Entities.ForEach([&](TNodeKey entity) { items.emplace_back(this, IdOf(entity)); });
    }
    return items;
}

TGeoTreeItem TGeoTreeView::Item(TTreeNodeId node) const
{
    return Node(node) ? TGeoTreeItem(this, node) : TGeoTreeItem();
}

TTreeNodeId TGeoTreeView::NodeId(const TGeoTreeItem& item)
{
    return item ? item.Id() : NoTreeNode;
}

int TGeoTreeView::NodeLevel(const TGeoTreeItem& item)
{
    const TNode* node = NodeOf(item);
    return node ? node->Level : 0;
}

int32_t TGeoTreeView::NodeData(const TGeoTreeItem& item)
{
    const TNode* node = NodeOf(item);
    return node ? node->Data : 0;
}

int TGeoTreeView::NodeImage(const TGeoTreeItem& item)
{
    const TNode* node = NodeOf(item);
    return node ? node->Image : 0;
}

void TGeoTreeView::SetNodeImage(const TGeoTreeItem& item, int image)
{
    // An item of another view is ignored.
    if (item.m_View != this)
        return;
    if (TNode* node = Node(item.Id())) {
        node->Image = SmallImage(image);
        viewport()->update();
    }
}

void TGeoTreeView::SetImages(std::vector<QIcon> images)
{
    m_Images = std::move(images);
    // The cached row height is dropped together with the old icons.
    m_RowHeight = 0;
    RowsChanged();
}
