/*
 * Maps drawing objects to the texts and image indexes of the entity tree's nodes.
 * GeoTreeEntityNode chooses a node by testing dynamic_casts in a fixed order.
 * TGeoTreeEntityNodes::Find caches that answer per dynamic type, so a whole drawing costs one cast
 * chain per class. Blocks are the exception: they are rebuilt on every call because their text
 * carries the block's name.
 */
#include "cad/panel/GeoTreeNodes.h"

#include "core/entities/Arco2D.h"
#include "core/entities/BSpline2D.h"
#include "core/entities/Bitmap2D.h"
#include "core/entities/Block2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Frame2D.h"
#include "core/entities/JustifiedVectText2D.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/entities/Line2D.h"
#include "core/entities/Polyline2D.h"
#include "core/entities/Punto2D.h"
#include "core/entities/QVBSpline2D.h"
#include "core/entities/QV_STLSurf.h"

#include <algorithm>
#include <iterator>

namespace {

namespace LK = LangKeys::frmMain;

TGeoTreeNode Node(std::string_view key, int image) { return {LangMainText(key), image}; }

} // namespace

TGeoTreeNode GeoTreeRootNode()
{
    return Node(LK::TreeRoot, GeoTreeRootImage);
}

TGeoTreeNode GeoTreeLayerNode(const std::string& layerName)
{
    return {LangMainText(LK::TreeLayer) + layerName, GeoTreeLayerImage};
}

std::optional<TGeoTreeNode> GeoTreeEntityNode(const TObject2D& object)
{
    // The order matters only among related classes: the first match wins.
    const TObject2D* o = &object;
    // Each listed class has a fixed image index; indexes 0 and 1 belong to the root and layer
    // nodes.
    if (dynamic_cast<const TPunto2D*>(o))
        return Node(LK::TreePoint, 2);
    if (dynamic_cast<const TLine2D*>(o))
        return Node(LK::TreeLine, 3);
    if (dynamic_cast<const TFrame2D*>(o))
        return Node(LK::TreeRectangle, 4);
    if (dynamic_cast<const TArco2D*>(o))
        return Node(LK::TreeArc, 5);
    if (dynamic_cast<const TCerchio2D*>(o))
        return Node(LK::TreeCircle, 6);
    if (dynamic_cast<const TPolyline2D*>(o))
        return Node(LK::TreePolyline, 8);
    // Both spline classes share one text and one image, and both are tested before the general
    // curve class.
    if (dynamic_cast<const TBSpline2D*>(o) || dynamic_cast<const TQVBSpline2D*>(o))
        return Node(LK::TreeSpline, 9);
    if (dynamic_cast<const TCurve2D*>(o))
        return Node(LK::TreeCurve, 7);
    if (dynamic_cast<const TJustifiedVectText2D*>(o))
        return Node(LK::TreeText, 13);
    if (dynamic_cast<const TBitmap2D*>(o))
        return Node(LK::TreeBitmap, 10);
    if (const auto* block = dynamic_cast<const TBlock2D*>(o)) {
        TGeoTreeNode node = Node(LK::TreeBlock, 12);
        // The block's name goes into the text, which is why Find builds this node for each object.
        node.Text += " " + BlockNameText(block->Name());
        return node;
    }
    if (dynamic_cast<const TQV_STLSurf*>(o)) {
        TGeoTreeNode node = Node(LK::TreeStl, 14);
        node.Text += " ";
        return node;
    }
    return std::nullopt;
}

const TGeoTreeNode* TGeoTreeEntityNodes::Find(const TObject2D& object)
{
    // Classes are told apart by their type_info objects alone: comparing
    // type_infos compares names, once per class passed over. A class named
    // by two type_info objects is merely met twice.
    const std::type_info* type = &typeid(object);
    // A linear search, by type_info address, over the classes met so far.
    auto known = std::find_if(m_Classes.begin(), m_Classes.end(),
                              [type](const TClassNode& c) { return c.Class == type; });
    if (known == m_Classes.end()) {
        const bool perObject = dynamic_cast<const TBlock2D*>(&object) != nullptr;
        // The class's node is computed once, when the class is first met; blocks store none.
        m_Classes.push_back({type, perObject, perObject ? std::nullopt : GeoTreeEntityNode(object)});
        // push_back can reallocate and move the entries that earlier results pointed into, which
        // is why the header limits a result to the next call.
        known = std::prev(m_Classes.end());
    }
    if (!known->PerObject)
        return known->Node ? &*known->Node : nullptr;
    // m_Own is overwritten on every block lookup, so the previous block's pointer now shows the
    // new text.
    m_Own = GeoTreeEntityNode(object);
    return m_Own ? &*m_Own : nullptr;
}
