// The entity tree's rows: which node a row shows, painting the rows in
// sight, the scroll bar, the mouse and the keys.

#include "cad/ui/GeoTreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <utility>

// Shows a three-level tree as a flat run of equal-height rows without a row model: a root at level
// 0, its layers at level 1 and each layer's entities at level 2. A row number is mapped to a place
// (a layer index plus an entity index) by counting the rows each expanded layer adds, and RowOf
// maps a node back to its row. The vertical scroll bar's value is the first row shown, so
// scrolling, paging and painting all count in rows. Painting walks places with NextPlace from that
// first row until the viewport is full. Mouse and key handlers change the current node and the
// expanded flags, or emit itemClicked.
TGeoTreeView::TGeoTreeView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName("TreeGeo");
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The scroll bar's value counts rows, not pixels, so one step moves the view by one row.
    verticalScrollBar()->setSingleStep(1);
}

// --- Rows ---------------------------------------------------------------------------------------

bool TGeoTreeView::RootExpanded() const
{
    const TNode* root = Node(m_Root);
    // With no root node, the root counts as collapsed, so only row 0 can be placed.
    return root && root->Expanded;
}

int TGeoTreeView::ShownEntities(const TLayerRows& layer) const
{
    const TNode* node = Node(layer.Node);
    // A collapsed layer, or one whose node is gone, adds no entity rows even when its entity list
    // is not empty.
    return node && node->Expanded ? static_cast<int>(layer.Entities.size()) : 0;
}

bool TGeoTreeView::HasChildren(TTreeNodeId id, const TNode& node) const
{
    // The root has children when any layer exists; a layer has them when it holds entities; an
    // entity never has any. The arrow and the left and right keys rely on this.
    if (node.Level == 0)
        return !m_Layers.empty();
    if (node.Level == 1) {
        const int layer = LayerIndex(id);
        return layer >= 0 && !m_Layers[static_cast<size_t>(layer)].Entities.empty();
    }
    return false;
}

int TGeoTreeView::RowCount() const
{
    if (m_Root == NoTreeNode)
        return 0;
    // Row 0 is always the root; each layer then adds its own row plus its shown entities. Example:
    // layer A expanded with 2 entities and layer B collapsed gives 1 + 3 + 1 = 5 rows.
    int rows = 1;
    if (RootExpanded()) {
        for (const TLayerRows& layer : m_Layers)
            rows += 1 + ShownEntities(layer);
    }
    return rows;
}

bool TGeoTreeView::PlaceOfRow(int row, TRowPlace& place) const
{
    if (row < 0 || m_Root == NoTreeNode)
        return false;
    // Row 0 is the root's place; NodeAt and NextPlace treat a negative Layer as the root.
    if (row == 0) {
        place = TRowPlace{};
        return true;
    }
    if (!RootExpanded())
        return false;
    int first = 1; // the row of the layer's node
    for (size_t i = 0; i < m_Layers.size(); ++i) {
        const int shown = ShownEntities(m_Layers[i]);
        // With A expanded (2 entities) and B collapsed, row 3 gives first 1, shown 2, so 3 <= 3
        // and the place is {0, 1}. Row 4 moves first to 4 and gives {1, -1}, B's own row, since
        // Entity -1 means the layer row.
        if (row <= first + shown) {
            place = TRowPlace{static_cast<int>(i), row - first - 1};
            return true;
        }
        first += 1 + shown;
    }
    return false;
}

bool TGeoTreeView::NextPlace(TRowPlace& place) const
{
    // From the root, the next place is the first layer's row, but only when the root is expanded
    // and a layer exists.
    if (place.Layer < 0) {
        if (!RootExpanded() || m_Layers.empty())
            return false;
        place = TRowPlace{0, -1};
        return true;
    }
    const TLayerRows& layer = m_Layers[static_cast<size_t>(place.Layer)];
    // Entities are stepped through only while the layer shows them; a collapsed layer goes
    // straight to the next layer's row.
    if (place.Entity + 1 < ShownEntities(layer)) {
        ++place.Entity;
        return true;
    }
    if (static_cast<size_t>(place.Layer) + 1 >= m_Layers.size())
        return false;
    place = TRowPlace{place.Layer + 1, -1};
    return true;
}

TTreeNodeId TGeoTreeView::NodeAt(const TRowPlace& place) const
{
    if (place.Layer < 0)
        return m_Root;
    const TLayerRows& layer = m_Layers[static_cast<size_t>(place.Layer)];
    // Entity must index the layer's list; places built by PlaceOfRow and NextPlace keep it within
    // the shown entities.
    return place.Entity < 0 ? layer.Node : IdOf(layer.Entities[static_cast<size_t>(place.Entity)]);
}

int TGeoTreeView::RowOf(TTreeNodeId id) const
{
    const TNode* node = Node(id);
    if (!node)
        return -1;
    if (node->Level == 0)
        return 0;
    // Below a collapsed root, no node other than the root has a row.
    if (!RootExpanded())
        return -1;
    const TTreeNodeId layerNode = node->Level == 1 ? id : ParentOf(*node);
    int row = 1;
    for (const TLayerRows& layer : m_Layers) {
        if (layer.Node == layerNode) {
            if (node->Level == 1)
                return row;
            const int index = EntityIndex(layer, id);
            // An entity of a collapsed layer gets -1, because ShownEntities is then 0. In the
            // five-row example, A's entity 1 is at row 1 + 1 + 1 = 3.
            return index >= 0 && index < ShownEntities(layer) ? row + 1 + index : -1;
        }
        row += 1 + ShownEntities(layer);
    }
    return -1;
}

QStyleOptionViewItem TGeoTreeView::ItemOption() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    // The widget's focus flag is dropped here, so only the current row gets a focus frame, and
    // only when PaintRow adds it back.
    option.state &= ~QStyle::State_HasFocus;
    option.font = font();
    option.fontMetrics = fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    option.decorationSize = QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = Qt::ElideRight;
    option.showDecorationSelected = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
    option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    option.widget = this;
    return option;
}

int TGeoTreeView::RowHeight() const
{
    if (m_RowHeight > 0)
        return m_RowHeight;
    // The height an item view gives a row of an icon beside a line of text,
    // measured with the option the rows are painted with.
    QStyleOptionViewItem option = ItemOption();
    option.text = QStringLiteral("Xg");
    option.icon = m_Images.empty() ? QIcon() : m_Images.front();
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // The height is cached until changeEvent resets it on a font or style change. The floor of 1
    // keeps the divisions in PageRows and RowAt away from zero.
    m_RowHeight = std::max({size.height(), fontMetrics().height(), option.decorationSize.height(), 1});
    return m_RowHeight;
}

int TGeoTreeView::PageRows() const
{
    // A viewport shorter than one row still counts as a page of 1 row, so paging always moves.
    return std::max(1, viewport()->height() / RowHeight());
}

int TGeoTreeView::FirstRow() const
{
    return verticalScrollBar()->value();
}

int TGeoTreeView::RowAt(int y) const
{
    if (y < 0)
        return -1;
    // Example: with row height 20 and first row 4, y = 45 gives row 4 + 2 = 6. Below the last row
    // the result is -1.
    const int row = FirstRow() + y / RowHeight();
    return row < RowCount() ? row : -1;
}

int TGeoTreeView::Indentation() const
{
    return style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
}

TGeoTreeItem TGeoTreeView::itemAt(const QPoint& point) const
{
    TRowPlace place;
    return PlaceOfRow(RowAt(point.y()), place) ? TGeoTreeItem(this, NodeAt(place)) : TGeoTreeItem();
}

QRect TGeoTreeView::visualItemRect(const TGeoTreeItem& item) const
{
    const int row = item.m_View == this ? RowOf(item.Id()) : -1;
    if (row < 0)
        return QRect();
    // The item's rectangle starts one indentation to the right of its branch column. Example: with
    // indentation 20, an entity's arrow column is 40 to 60 and its text starts at 60.
    const int x = (Node(item.Id())->Level + 1) * Indentation();
    return QRect(x, (row - FirstRow()) * RowHeight(), std::max(viewport()->width() - x, 0), RowHeight());
}

void TGeoTreeView::RowsChanged()
{
    // While m_UpdateDepth is above zero, only the flag is set and the scroll bar and repaint wait.
    if (m_UpdateDepth > 0) {
        m_RowsChanged = true;
        return;
    }
    m_RowsChanged = false;
    UpdateScrollBar();
    viewport()->update();
}

void TGeoTreeView::UpdateScrollBar()
{
    const int page = PageRows();
    verticalScrollBar()->setPageStep(page);
    // The scroll bar's maximum is the first row that still fills a page. Example: 5 rows and a
    // page of 3 give the range 0 to 2.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - page));
}

// --- Expanding, the current node, scrolling ------------------------------------------------------

void TGeoTreeView::SetExpanded(const TGeoTreeItem& item, bool expanded)
{
    TNode* node = item.m_View == this ? Node(item.Id()) : nullptr;
    // Entities cannot expand, and an unchanged flag causes no relayout.
    if (!node || node->Level == 2 || node->Expanded == expanded)
        return;
    node->Expanded = expanded;
    RowsChanged();
}

void TGeoTreeView::expandAll()
{
    // The flags are set directly and RowsChanged runs once at the end, instead of once per node
    // through SetExpanded.
    if (TNode* root = Node(m_Root))
        root->Expanded = true;
    for (const TLayerRows& layer : m_Layers)
        Node(layer.Node)->Expanded = true;
    RowsChanged();
}

TGeoTreeItem TGeoTreeView::currentItem() const
{
    return Item(m_Current);
}

void TGeoTreeView::setCurrentItem(const TGeoTreeItem& item)
{
    // The view scrolls to the new current node only while the widget is visible; a node from
    // another view clears the current node.
    SetCurrent(item.m_View == this ? item.Id() : NoTreeNode, isVisible());
}

void TGeoTreeView::SetCurrent(TTreeNodeId id, bool scroll)
{
    // Current and selected are always the same node here; an id with no node clears both.
    m_Current = m_Selected = Node(id) ? id : NoTreeNode;
    if (scroll && m_Current != NoTreeNode)
        scrollToItem(Item(m_Current));
    viewport()->update();
}

void TGeoTreeView::scrollToItem(const TGeoTreeItem& item)
{
    const TNode* node = item.m_View == this ? Node(item.Id()) : nullptr;
    if (!node)
        return;
    // The node's ancestors are expanded first, so that RowOf finds a row for it.
    for (TTreeNodeId parent = ParentOf(*node); parent != NoTreeNode; parent = ParentOf(*Node(parent)))
        SetExpanded(Item(parent), true);
    // While updates are held, the range is refreshed now, because setValue clamps to the scroll
    // bar's range and the range does not yet cover the rows just expanded.
    if (m_UpdateDepth > 0)
        UpdateScrollBar();
    const int row = RowOf(item.Id());
    // A row above the view becomes the first row; a row below the view becomes the last row of the
    // page. Example: row 12 with page 10 gives first row 3.
    if (row < FirstRow())
        verticalScrollBar()->setValue(row);
    else if (row >= FirstRow() + PageRows())
        verticalScrollBar()->setValue(row - PageRows() + 1);
}

void TGeoTreeView::MoveCurrentOff(TTreeNodeId id)
{
    if (m_Selected == id)
        m_Selected = NoTreeNode;
    if (m_Pressed == id)
        m_Pressed = NoTreeNode;
    // Selected and pressed are simply cleared, but the current node moves to the next sibling,
    // else the previous one, else the parent. The node must still exist when this is called.
    if (m_Current != id)
        return;
    const TNode* node = Node(id);
    m_Current = ParentOf(*node);
    if (node->Level == 1) {
        const auto index = static_cast<size_t>(LayerIndex(id));
        if (index + 1 < m_Layers.size())
            m_Current = m_Layers[index + 1].Node;
        else if (index > 0)
            m_Current = m_Layers[index - 1].Node;
    } else if (node->Level == 2) {
        const TLayerRows& layer = m_Layers[static_cast<size_t>(LayerIndex(ParentOf(*node)))];
        const TNodeIdBlocks& entities = layer.Entities;
        const auto index = static_cast<size_t>(EntityIndex(layer, id));
        if (index + 1 < entities.size())
            m_Current = IdOf(entities[index + 1]);
        else if (index > 0)
            m_Current = IdOf(entities[index - 1]);
    }
}

void TGeoTreeView::MoveCurrentToRow(int row)
{
    TRowPlace place;
    // The row is clamped into the tree, so keys may pass rows past either end. Example: PageDown
    // from row 2 with a page of 10 and 5 rows gives 12, clamped to 4.
    if (PlaceOfRow(std::clamp(row, 0, std::max(RowCount() - 1, 0)), place))
        SetCurrent(NodeAt(place), true);
}

// --- Painting -----------------------------------------------------------------------------------

void TGeoTreeView::PaintBranch(QPainter& painter, TTreeNodeId id, const TNode& node, int y) const
{
    const int indent = Indentation();
    QStyleOption option;
    option.initFrom(this);
    option.state &= ~QStyle::State_HasFocus;
    const QStyle::State base = option.state;
    // The lines of the parents that have siblings below, then the node's own
    // arrow (styles that draw lines join them up).
    const TTreeNodeId parent = ParentOf(node);
    // An entity row carries a vertical line in its layer's column when a layer follows its layer.
    if (node.Level == 2 && Node(parent) && LayerIndex(parent) + 1 < static_cast<int>(m_Layers.size())) {
        option.rect = QRect(indent, y, indent, RowHeight());
        option.state = base | QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
    }
    bool siblingBelow = false;
    if (node.Level == 1)
        siblingBelow = LayerIndex(id) + 1 < static_cast<int>(m_Layers.size());
    else if (node.Level == 2 && Node(parent)) {
        const TNodeIdBlocks& entities = m_Layers[static_cast<size_t>(LayerIndex(parent))].Entities;
        // An entity has a sibling below unless it is the layer's last entity; a layer has one
        // unless it is the last layer.
        siblingBelow = !entities.empty() && entities[entities.size() - 1] != Key(id);
    }
    // The arrow column is at Level times the indentation; the Children and Open states decide
    // whether the style draws an arrow and which way it points.
    option.rect = QRect(node.Level * indent, y, indent, RowHeight());
    option.state = base | QStyle::State_Item;
    if (siblingBelow)
        option.state |= QStyle::State_Sibling;
    if (HasChildren(id, node))
        option.state |= QStyle::State_Children;
    if (node.Expanded)
        option.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
}

void TGeoTreeView::PaintRow(QPainter& painter, const QStyleOptionViewItem& base, TTreeNodeId id, int y)
{
    const TNode& node = *Node(id);
    PaintBranch(painter, id, node, y);
    QStyleOptionViewItem option = base;
    const int x = (node.Level + 1) * Indentation();
    option.rect = QRect(x, y, std::max(viewport()->width() - x, 0), RowHeight());
    option.text = Text(id, node);
    if (node.Image >= 0 && node.Image < static_cast<int>(m_Images.size()))
        option.icon = m_Images[static_cast<size_t>(node.Image)];
    if (id == m_Selected)
        option.state |= QStyle::State_Selected;
    // The focus frame goes only on the current row, and only while the widget has focus;
    // viewportEvent repaints when the focus changes.
    if (id == m_Current && hasFocus())
        option.state |= QStyle::State_HasFocus;
    style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, this);
}

void TGeoTreeView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QStyleOptionViewItem base = ItemOption();
    TRowPlace place;
    // An empty tree paints nothing but the background.
    if (!PlaceOfRow(FirstRow(), place))
        return;
    const int height = RowHeight();
    for (int y = 0; y < viewport()->height(); y += height) {
        PaintRow(painter, base, NodeAt(place), y);
        // The loop stops at the viewport's bottom or after the last row, whichever comes first.
        if (!NextPlace(place))
            break;
    }
}

void TGeoTreeView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page size depends on the viewport's height, so the range is set again on every resize.
    UpdateScrollBar();
}

void TGeoTreeView::scrollContentsBy(int, int)
{
    // The pixel deltas are ignored: the painting reads the first row from the scroll bar's value.
    viewport()->update();
}

void TGeoTreeView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Clearing the cache makes the next RowHeight measure again with the new font or style.
        m_RowHeight = 0;
        UpdateScrollBar();
    }
    QAbstractScrollArea::changeEvent(event);
}

bool TGeoTreeView::viewportEvent(QEvent* event)
{
    // The focus frame of the current row follows the focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        viewport()->update();
    return QAbstractScrollArea::viewportEvent(event);
}

// --- Mouse and keys -------------------------------------------------------------------------------

bool TGeoTreeView::OnArrow(TTreeNodeId id, const QPoint& point) const
{
    const TNode* node = Node(id);
    if (!node || !HasChildren(id, *node))
        return false;
    const int indent = Indentation();
    // The arrow's hit area is the node's branch column, and only for a node with children.
    return point.x() >= node->Level * indent && point.x() < (node->Level + 1) * indent;
}

void TGeoTreeView::mousePressEvent(QMouseEvent* event)
{
    m_Pressed = NoTreeNode;
    m_ReleaseOfDoubleClick = false;
    const TGeoTreeItem item = itemAt(event->position().toPoint());
    if (!item)
        return;
    // A press on an arrow toggles the node with the left button and leaves m_Pressed empty, so its
    // release emits no click.
    if (OnArrow(item.Id(), event->position().toPoint())) {
        if (event->button() == Qt::LeftButton)
            SetExpanded(item, !item.isExpanded());
        return;
    }
    m_Pressed = item.Id();
    SetCurrent(item.Id(), true);
}

void TGeoTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragged with the left button held, the current node follows the
    // pointer (and a release elsewhere than on the pressed node is no click).
    if (!(event->buttons() & Qt::LeftButton) || m_Pressed == NoTreeNode)
        return;
    const TGeoTreeItem item = itemAt(event->position().toPoint());
    if (item && item.Id() != m_Current)
        SetCurrent(item.Id(), true);
}

void TGeoTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // Both states are consumed here, so every press starts from a clean state.
    const TTreeNodeId pressed = std::exchange(m_Pressed, NoTreeNode);
    const bool ofDoubleClick = std::exchange(m_ReleaseOfDoubleClick, false);
    const TGeoTreeItem item = itemAt(event->position().toPoint());
    // A click is a left release on the node that was pressed, not on its arrow, and not the
    // release that follows a double click.
    if (event->button() == Qt::LeftButton && item && item.Id() == pressed && !ofDoubleClick &&
        !OnArrow(item.Id(), event->position().toPoint()))
        emit itemClicked(item);
}

void TGeoTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const TGeoTreeItem item = itemAt(event->position().toPoint());
    if (!item || OnArrow(item.Id(), event->position().toPoint()))
        return;
    // Marks the release that follows, so mouseReleaseEvent emits no click for it.
    m_ReleaseOfDoubleClick = true;
    SetExpanded(item, !item.isExpanded());
}

void TGeoTreeView::keyPressEvent(QKeyEvent* event)
{
    const int row = RowOf(m_Current);
    const TNode* current = Node(m_Current);
    switch (event->key()) {
    case Qt::Key_Up:
        // With no current row, Up and Down both go to row 0; Up on row 0 gives -1, which
        // MoveCurrentToRow clamps back to 0.
        MoveCurrentToRow(row < 0 ? 0 : row - 1);
        break;
    case Qt::Key_Down:
        MoveCurrentToRow(row < 0 ? 0 : row + 1);
        break;
    case Qt::Key_Home:
        MoveCurrentToRow(0);
        break;
    case Qt::Key_End:
        MoveCurrentToRow(RowCount() - 1);
        break;
    case Qt::Key_PageUp:
        MoveCurrentToRow(row < 0 ? 0 : row - PageRows());
        break;
    case Qt::Key_PageDown:
        MoveCurrentToRow(row < 0 ? 0 : row + PageRows());
        break;
    case Qt::Key_Left:
        // Collapses an expanded node, else goes up to its parent.
        if (current && current->Expanded && HasChildren(m_Current, *current))
            SetExpanded(currentItem(), false);
        else if (current && current->Parent != 0)
            SetCurrent(ParentOf(*current), true);
        else if (!current)
            MoveCurrentToRow(0);
        break;
    case Qt::Key_Right:
        // Expands a collapsed node, else goes down to its first child.
        if (current && HasChildren(m_Current, *current) && !current->Expanded)
            SetExpanded(currentItem(), true);
        else if (current && HasChildren(m_Current, *current))
            MoveCurrentToRow(row + 1);
        else if (!current)
            MoveCurrentToRow(0);
        break;
    case Qt::Key_Plus:
        SetExpanded(currentItem(), true);
        break;
    case Qt::Key_Minus:
        SetExpanded(currentItem(), false);
        break;
    case Qt::Key_Asterisk:
        // The current node and the nodes below it.
        if (current && current->Level == 0)
            expandAll();
        else
            SetExpanded(currentItem(), true);
        break;
    default:
        // A typed character goes to the next row whose text starts with it;
        // other keys are the parent's.
        if (event->text().isEmpty() || !event->text().at(0).isPrint() ||
            (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // Keys with a control, alt or meta modifier, and keys with no printable text, are left
            // to the base class.
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        SearchRow(event->text());
        break;
    }
    event->accept();
}

void TGeoTreeView::SearchRow(const QString& start)
{
    const int rows = RowCount();
    TRowPlace place;
    // The search starts on the row after the current one and wraps around, so the current row is
    // tested last. Example: with 5 rows and the current row at 4, it starts at row 0.
    if (rows == 0 || !PlaceOfRow(m_Current == NoTreeNode ? 0 : (RowOf(m_Current) + 1) % rows, place))
        return;
    for (int i = 0; i < rows; ++i) {
        const TTreeNodeId id = NodeAt(place);
        // The match is a case-insensitive prefix of the row's text.
        if (Text(id, *Node(id)).startsWith(start, Qt::CaseInsensitive)) {
            SetCurrent(id, true);
            return;
        }
        // After the last row, the search goes back to row 0; the count bounds it to one pass over
        // all rows.
        if (!NextPlace(place))
            PlaceOfRow(0, place);
    }
}
