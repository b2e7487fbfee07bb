/*
 * Implements the base object classes. TGraphicObject reads and writes the head of every record
 * (ID, layer, flags) and keeps the change event, either owning a function wrapper or only pointing
 * at an outside listener. Clone checks that each class copied itself. TObject2D keeps its rarely
 * used state (transforms, own colour, a handler other than the class's) in a heap block that
 * exists only while something is in it. Whatever changes where an object can be picked goes
 * through PickShapeChanged, which tells the owner's pick index.
 */
#include "core/model/GraphicObject.h"

#include "core/model/CADSysException.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/Stream.h"

#include <algorithm>
#include <typeinfo>

namespace {

// The bits of the record's flags byte. The third bit is set when the object is not saved, so a
// saved object's bit is clear.
constexpr uint8_t FlagVisible = 0x01;
constexpr uint8_t FlagEnabled = 0x02;
constexpr uint8_t FlagNotSaved = 0x04;

// The last signature whose records store the transform in the 3x3 form.
constexpr std::string_view Last3x3Signature = "QV-002";

} // namespace

// --- TGraphicObject --------------------------------------------------------

TGraphicObject::TGraphicObject(int32_t id) : m_ID(id) {}

TGraphicObject::TGraphicObject(TStream& stream, std::string_view /*signature*/)
{
    // The fields are read in the order SaveToStream writes them: ID, layer, flags. The signature
    // does not matter at this level.
    m_ID = ReadInt32(stream);
    m_Layer = ReadUInt8(stream);
    const uint8_t flags = ReadUInt8(stream);
    m_Visible = (flags & FlagVisible) != 0;
    m_Enabled = (flags & FlagEnabled) != 0;
    m_Saved = (flags & FlagNotSaved) == 0;
}

TGraphicObject::TGraphicObject(const TGraphicObject& source, TCloneTag)
    : m_ID(source.m_ID), m_Layer(source.m_Layer), m_OwnLineWidth(source.m_OwnLineWidth),
      m_Visible(source.m_Visible), m_Enabled(source.m_Enabled), m_Saved(source.m_Saved),
      m_Pickable(source.m_Pickable)
{
}

std::unique_ptr<TGraphicObject> TGraphicObject::Clone() const
{
    // A null copy is refused by the same exception as a copy of the wrong class.
    std::unique_ptr<TGraphicObject> copy = CloneObject();
    // A class that inherits its parent's CloneObject would come back as the
    // parent: a copy without the class's own state.
    if (!copy || typeid(*copy) != typeid(*this))
        throw ECADSysException(std::string(ClassName()) + ".Clone: This class cannot be copied");
    return copy;
}

void TGraphicObject::SaveToStream(TStream& stream)
{
    // For example, a visible, enabled object that is not saved writes 0x07; a visible, enabled,
    // saved one writes 0x03.
    uint8_t flags = 0;
    if (m_Visible)
        flags |= FlagVisible;
    if (m_Enabled)
        flags |= FlagEnabled;
    if (!m_Saved)
        flags |= FlagNotSaved;
    WriteInt32(stream, m_ID);
    WriteUInt8(stream, m_Layer);
    WriteUInt8(stream, flags);
}

void TGraphicObject::Assign(const TGraphicObject& source)
{
    if (&source == this)
        return;
    m_Visible = source.m_Visible;
    m_Enabled = source.m_Enabled;
    m_Saved = source.m_Saved;
}

void TGraphicObject::SetOwner(TQV_01Cmp* owner)
{
    // The first PickShapeChanged reaches the old owner's pick index, and the second reaches the
    // new owner's once m_Owner has changed.
    if (owner == m_Owner)
        return;
    PickShapeChanged();
    m_Owner = owner;
    PickShapeChanged();
}

void TGraphicObject::PickShapeChanged()
{
    // Objects without a pick slot, or without an owner, are not in any index, so there is nothing
    // to tell.
    if (m_PickSlot != 0 && m_Owner)
        m_Owner->PickIndex().MarkChanged(*this);
}

void TGraphicObject::UpdateBounds()
{
    // The box is computed first, so that the pick index and the listener both see the new box.
    ComputeBounds();
    PickShapeChanged();
    if (m_ChangeListener)
        m_ChangeListener->GraphicObjectChanged(*this);
}

namespace {

// The listener SetOnChange makes to hold a function.
class TFunctionListener final : public TObjectChangeListener {
public:
    // Holds the function given to SetOnChange. Only SetOnChange creates it, and only
    // DropChangeListener deletes it.
    explicit TFunctionListener(TGraphicObject::TOnChange function) : m_Function(std::move(function)) {}
    void GraphicObjectChanged(TGraphicObject& object) override { m_Function(object); }

private:
    TGraphicObject::TOnChange m_Function;
};

} // namespace

TGraphicObject::~TGraphicObject()
{
    DropChangeListener();
}

void TGraphicObject::DropChangeListener() noexcept
{
    // An owned listener is always one that SetOnChange made, so it is deleted as that class. A
    // listener given to SetChangeListener is only forgotten.
    if (m_OwnsChangeListener)
        delete static_cast<TFunctionListener*>(m_ChangeListener);
    m_ChangeListener = nullptr;
    m_OwnsChangeListener = false;
}

void TGraphicObject::SetOnChange(TOnChange onChange)
{
    // The wrapper is built before the old listener is dropped. If the allocation throws, the old
    // change event stays in place.
    auto* held = onChange ? new TFunctionListener(std::move(onChange)) : nullptr;
    DropChangeListener();
    m_ChangeListener = held;
    m_OwnsChangeListener = held != nullptr;
}

void TGraphicObject::SetChangeListener(TObjectChangeListener* listener)
{
    // DropChangeListener has cleared m_OwnsChangeListener, so the new listener is never deleted by
    // this object.
    DropChangeListener();
    m_ChangeListener = listener;
}

// --- TObject2DHandler ------------------------------------------------------

void TObject2DHandler::Release()
{
    if (--m_RefCount > 0)
        return;
    // The owner must not keep a reference to a freed handler.
    if (m_Owner && m_Owner->m_Rare.HasHandler() && m_Owner->m_Rare.Handler() == this)
        m_Owner->m_Rare.SetHandler(nullptr);
    delete this;
}

// --- TObject2D -------------------------------------------------------------

TObject2D::TObject2D(int32_t id) : TGraphicObject(id) {}

TObject2D::TObject2D(int32_t id, const TMatrix4& transform, uint8_t ownLineWidth, uint32_t ownColor)
    : TGraphicObject(id)
{
    SetOwnColor(ownColor);
    // SetTransform without its UpdateBounds: the subclass computes the box
    // at the end of its own constructor.
    if (!transform.IsEqual(IdentityMatrix4()))
        m_Rare.SetPending(transform);
    SetPickable(false);
    SetOwnLineWidth(ownLineWidth);
}

TObject2D::TObject2D(TStream& stream, std::string_view signature) : TGraphicObject(stream, signature)
{
    // Signatures above "QV-002" hold the 16-double matrix. "QV-002" itself and older ones hold 9
    // doubles, read row by row.
    if (CompareSignature(signature, Last3x3Signature) > 0) {
        TMatrix4 m;
        m.LoadFromStream(stream);
        SetModelTransform(m);
    } else {
        TTransform2D t;
        for (auto& row : t.T)
            for (double& element : row)
                element = ReadDouble(stream);
        SetModelTransform3x3(t);
    }
}

TObject2D::TObject2D(const TObject2D& source, TCloneTag tag)
    : TGraphicObject(source, tag), m_Rare(source.m_Rare), m_Box(source.m_Box)
{
    // Not through SetHandler: the class's handler is not known yet while
    // this part is made, and the copy shares the source's class anyway.
    if (source.m_Rare.HasHandler()) {
        // HasHandler can be true with a null handler, meaning the class's handler is replaced by
        // none. Only a real handler gains a reference.
        TObject2DHandler* h = source.m_Rare.Handler();
        m_Rare.SetHandler(h);
        if (h)
            h->AddRef();
    }
}

TObject2D::~TObject2D()
{
    // During destruction, ClassHandler resolves to this class's handler, which is null. The call
    // therefore resets the block entry and releases any handler the object held.
    SetHandler(nullptr);
}

const TMatrix4& TObject2D::GetModelTransform() const
{
    const TMatrix4* model = m_Rare.Model();
    const TMatrix4* pending = m_Rare.Pending();
    // Without a model transform, no product is needed: the result is the pending matrix itself, or
    // the shared identity.
    if (!model)
        return pending ? *pending : IdentityMatrix4();
    TMatrix4& scratch = ScratchMatrix4();
    // model x pending goes into the shared scratch matrix. The returned reference changes on the
    // next call that writes the scratch.
    scratch.Multiply(*model, pending ? *pending : IdentityMatrix4());
    return scratch;
}

void TObject2D::SetTransform(const TMatrix4& m)
{
    // The comparison is exact, so a product that is only close to the identity is still kept.
    if (m.IsEqual(IdentityMatrix4()))
        m_Rare.ResetPending();
    else
        m_Rare.SetPending(m);
    UpdateBounds();
}

bool TObject2D::IsVisibleInRect(const TRect2D& rect) const
{
    // Edges count as overlapping. For example, a box with X from 0 to 10 overlaps a rect with X
    // from 10 to 20.
    return Visible() && m_Box.X1 <= rect.SecondEdge.X && m_Box.X2 >= rect.FirstEdge.X &&
           m_Box.Y1 <= rect.SecondEdge.Y && m_Box.Y2 >= rect.FirstEdge.Y;
}

void TObject2D::Transform(const TMatrix4& m)
{
    const TMatrix4* pending = m_Rare.Pending();
    if (!pending) {
        SetTransform(m);
        return;
    }
    TMatrix4 product;
    // The order is pending x m: the new matrix is applied after the pending one.
    product.Multiply(*pending, m);
    SetTransform(product);
}

void TObject2D::ApplyTransform()
{
    // The transform the view sees is the same before and after; only where it is stored changes.
    // For that reason there is no UpdateBounds here.
    SetModelTransform(GetModelTransform());
}

void TObject2D::DrawControlPoints(TCanvas2D& canvas)
{
    if (TObject2DHandler* handler = Handler())
        handler->DrawControlPoints(*this, canvas);
}

int32_t TObject2D::PickAt(const TPoint2D& point, double& distance, double aperture)
{
    distance = PickFarDistance;
    if (!Enabled())
        return PickNone;
    int32_t result = PickNone;
    // For example, with a box from X 0 to 10 and aperture 2, a point at X 11.5 is in the box, and
    // distance becomes 2.
    const bool inBox = point.X >= m_Box.X1 - aperture && point.X <= m_Box.X2 + aperture &&
                       point.Y >= m_Box.Y1 - aperture && point.Y <= m_Box.Y2 + aperture;
    if (inBox) {
        distance = aperture;
        result = PickInBox;
    }
    if (TObject2DHandler* handler = Handler())
        result = std::max(result, handler->PickAt(*this, point, distance, aperture));
    return result;
}

void TObject2D::SetModelTransform(const TMatrix4& m)
{
    // m may be this object's own pending matrix (GetModelTransform without a
    // model transform): copy it before the pending transform goes.
    if (m.IsEqual(IdentityMatrix4()))
        m_Rare.ResetModel();
    else
        m_Rare.SetModel(m);
    m_Rare.ResetPending();
    PickShapeChanged();
}

void TObject2D::SetBox(const TRect2D& box)
{
    // Curves set their box again each time their profile is built (during
    // picks too); the same box changes nothing. The weights are not kept.
    const TBoxCorners corners{box.FirstEdge.X, box.FirstEdge.Y, box.SecondEdge.X, box.SecondEdge.Y};
    // Corners are compared exactly, so rebuilding the same box sends no notice to the pick index.
    const bool changed = corners.X1 != m_Box.X1 || corners.Y1 != m_Box.Y1 || corners.X2 != m_Box.X2 ||
                         corners.Y2 != m_Box.Y2;
    m_Box = corners;
    if (changed)
        PickShapeChanged();
}

void TObject2D::SetModelTransform3x3(const TTransform2D& t)
{
    SetModelTransform(TMatrix4::CreateFromTransform2D(t));
}

void TObject2D::ResetTransforms()
{
    // The model is dropped first. SetTransform with the identity then drops the pending transform
    // and calls UpdateBounds.
    m_Rare.ResetModel();
    SetTransform(IdentityMatrix4());
}

TPoint2D TObject2D::InverseTransformPoint(const TPoint2D& p) const
{
    TMatrix4 inverse;
    inverse.Invert(GetModelTransform());
    return inverse.TransformPoint2D(p);
}

void TObject2D::SetHandler(TObject2DHandler* h)
{
    // Take the new reference before dropping the old one, so that setting
    // the handler the object already holds cannot free it on the way. The
    // class's handler is held without one (in the destructor the class is
    // this one, whose handler is none).
    TObject2DHandler* previous = m_Rare.HasHandler() ? m_Rare.Handler() : nullptr;
    // Setting the class's handler stores nothing and takes no reference. For example,
    // SetHandler(ClassHandler()) returns the object to having no block entry for the handler.
    if (h == ClassHandler()) {
        m_Rare.ResetHandler();
    } else {
        m_Rare.SetHandler(h);
        if (h)
            h->AddRef();
    }
    // The previous handler is released only after the new one has its reference. When they are the
    // same handler, the count goes up and then down, and the handler is not freed.
    if (previous)
        previous->Release();
    PickShapeChanged();
}

void TObject2D::SaveToStream(TStream& stream)
{
    TGraphicObject::SaveToStream(stream);
    // Saving changes the object: its pending transform is folded into the model transform before
    // the model transform is written.
    SetModelTransform(GetModelTransform());
    GetModelTransform().SaveToStream(stream);
}

void TObject2D::Assign(const TGraphicObject& source)
{
    if (&source == this)
        return;
    TGraphicObject::Assign(source);
    const auto* other = dynamic_cast<const TObject2D*>(&source);
    if (!other)
        return;
    SetModelTransform(other->GetModelTransform());
    SetBox(other->Box());
    // The handler is set only when it differs, which spares the pick index a needless notice.
    if (other->Handler() != Handler())
        SetHandler(other->Handler());
}

// --- TObject2D::TRare ------------------------------------------------------

TObject2D::TRare::TRare(const TRare& other)
{
    // A block that holds only a handler is not copied, because the cloning constructor takes the
    // handler itself.
    if (!other.m_Block || (!other.m_Block->Model && !other.m_Block->Pending && other.m_Block->OwnColor == 0))
        return;
    m_Block = std::make_unique<TBlock>();
    m_Block->Model = other.m_Block->Model;
    m_Block->Pending = other.m_Block->Pending;
    m_Block->OwnColor = other.m_Block->OwnColor;
}

void TObject2D::TRare::ResetModel()
{
    if (m_Block) {
        m_Block->Model.reset();
        DropIfEmpty();
    }
}

void TObject2D::TRare::ResetPending()
{
    if (m_Block) {
        m_Block->Pending.reset();
        DropIfEmpty();
    }
}

void TObject2D::TRare::SetOwnColor(uint32_t color)
{
    // Setting colour 0 on an object with no block would create a block only to drop it again.
    if (color == 0 && !m_Block)
        return;
    Block().OwnColor = color;
    // Setting colour 0 on an existing block lets the block go once nothing else is left in it.
    DropIfEmpty();
}

void TObject2D::TRare::SetHandler(TObject2DHandler* h)
{
    TBlock& block = Block();
    block.Handler = h;
    // HandlerSet is true even for a null handler, so that null can stand in place of the class's
    // handler.
    block.HandlerSet = true;
}

void TObject2D::TRare::ResetHandler()
{
    if (m_Block) {
        m_Block->Handler = nullptr;
        m_Block->HandlerSet = false;
        DropIfEmpty();
    }
}

void TObject2D::TRare::DropIfEmpty()
{
    // The block is kept while any field is in use. A handler set to null still keeps it, through
    // HandlerSet.
    if (!m_Block->Model && !m_Block->Pending && m_Block->OwnColor == 0 && !m_Block->HandlerSet)
        m_Block.reset();
}

// --- TObject3D -------------------------------------------------------------

TObject3D::TObject3D(int32_t id) : TObject2D(id) {}

TObject3D::TObject3D(TStream& stream, std::string_view signature) : TObject2D(stream, signature) {}

TObject3D::TObject3D(const TObject3D& source, TCloneTag tag) : TObject2D(source, tag), m_Box3D(source.m_Box3D) {}

void TObject3D::SetBox3D(const TBox3D& box)
{
    m_Box3D = box;
    // The 2D box is set from the X and Y of the corners. SetBox tells the pick index only if those
    // corners changed.
    SetBox(TRect2D{MakePoint2D(box.FirstEdge.X, box.FirstEdge.Y), MakePoint2D(box.SecondEdge.X, box.SecondEdge.Y)});
}

// --- free functions ---------------------------------------------------------

void TranslateObject(TObject2D& object, const TPoint2D& a, const TPoint2D& b)
{
    const TPoint2D ca = CartesianPoint2D(a);
    const TPoint2D cb = CartesianPoint2D(b);
    // The translation is by a - b. For example, a = (5,5) and b = (2,1) move the object by (3,4),
    // accumulated into its pending transform.
    object.Transform(TMatrix4::CreateTranslation(ca.X - cb.X, ca.Y - cb.Y, 0.0));
}
