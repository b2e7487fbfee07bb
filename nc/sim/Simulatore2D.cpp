/*
 * Replays an operation's toolpath curves as a 2D simulation: each vertex becomes a rapid, feed,
 * arc, drill or lathe move. A move draws into the operation's scene group, can cut the stock
 * model, places the tool solid, adds machining time, updates the Z gauge and can echo a G-code
 * block into the memo. SelectOperation (through PrepareOperation) must run before Play or
 * StepMove. Play runs MillLoop or LatheLoop, paced by the clock, while StepMove does one vertex
 * per call. Both keep their place in m_CurveIndex, m_VertexIndex and m_Last, so a stopped play and
 * later steps carry on from the same point. A static registry of simulators lets a destroyed
 * operation unbind itself from each of them.
 */
#include "nc/sim/Simulatore2D.h"

#include "cam/curves/Span.h"
#include "cam/toolpath/ToolpathCurves.h"
#include "cam/tools/DatiUtBase.h"
#include "cam/tools/ToolSolid.h"
#include "core/geometry/ArcGeometry.h"
#include "core/geometry/Geometry.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "nc/gcode/LeggeGCode.h"
#include "nc/sim/TextOperation.h"
#include "nc/solid/MachineArc.h"
#include "nc/solid/NcVisu.h"
#include "nc/writer/ScriveGCode.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace {

// Every simulator alive, told when an operation goes. Never destroyed:
// operations freed at exit still find it.
std::vector<TSimulatore2D*>& Simulators()
{
    // The vector holds raw pointers: a simulator adds itself in its constructor and removes itself
    // in its destructor, so each entry is a simulator still alive.
    static auto* all = new std::vector<TSimulatore2D*>;
    return *all;
}

// Milliseconds per paced move, indexed by speed minus one: speed 1 waits 500 ms and speed 9 waits
// 1 ms. Pace takes 1 ms as no sleep and pumps events only on every tenth vertex.
constexpr std::array<uint32_t, 9> kDelays{500, 250, 125, 60, 30, 15, 7, 3, 1};
// Compared with TSimOperation::Kind(): this kind draws each curve as dots instead of moves.
constexpr int32_t kLaserEngraving = 8;
// Only ShowWholePath reads this kind; the play loops find drilling curves by their Code instead.
constexpr int32_t kDrilling = 3;

// Straight 3D length used for time; for example (0,0,0) to (3,4,0) gives 5.
double Distance(const TVector3D& a, const TVector3D& b)
{
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
}

// Keeps X and Y of p and sets Z, giving the point over a target at a rapid or travel height.
TVector3D At(const TVector3D& p, double z) { return {p.X, p.Y, z}; }
TVector2D XY(const TVector3D& p) { return {p.X, p.Y}; }

// The last argument is true only for Kind -1, the value SimArc also reads as clockwise; only the
// centre's X and Y are passed.
TMachineArc MachineArcOf(const TVector3D& from, const TAVertice3d& vertex)
{
    return MachineArc(from, vertex.EndPoint, vertex.Centre.X, vertex.Centre.Y, vertex.Kind == -1);
}

// Appends each point ArcToPointsTol returns, lifted to height z; callers that close a polygon drop
// the final point, which meets the first node.
void AppendArc(std::vector<TVector3D>& out, const TVector2D& centre, const TVector2D& start, const TVector2D& end,
               bool clockwise, double z, double tolerance)
{
    for (const TPoint2D& p : ArcToPointsTol(centre, start, end, clockwise, tolerance))
        out.push_back({p.X, p.Y, z});
}

} // namespace

// --- Clock ------------------------------------------------------------------------------

uint64_t TSystemSimClock::TickMs()
{
    using namespace std::chrono;
    // Steady clock, so the difference of two readings in Wait never goes backwards when the wall
    // clock is changed.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TSystemSimClock::Sleep(uint32_t ms) { QThread::msleep(ms); }

void TSystemSimClock::ProcessMessages()
{
    // With no application object there is no event loop, and the pump does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Runs after the derived operation is already destroyed; OperationGone only compares this pointer
// and never calls through it.
TSimOperation::~TSimOperation() { TSimulatore2D::OperationGone(this); }

// --- Life --------------------------------------------------------------------------------

TSimulatore2D::TSimulatore2D()
    : m_MarkerTool(std::make_unique<TDatiUtFresa>()), m_Reader(std::make_unique<TLeggeGCode>()),
      m_TextOp(std::make_unique<TTextSimOperation>(AppConfig().Unit))
{
    // m_Last is where the next move starts: every Sim move reads m_Last.EndPoint and then
    // overwrites m_Last.
    m_Last = TAVertice3d::Create();
    Simulators().push_back(this);
}

TSimulatore2D::~TSimulatore2D()
{
    // Removes this simulator from the registry, so OperationGone never reaches a destroyed
    // simulator.
    std::erase(Simulators(), this);
    // Clears the marker registration when it names this simulator, so it does not keep a pointer
    // to a destroyed object.
    if (MachineMarker() == this)
        SetMachineMarker(nullptr);
}

// Walks every registered simulator. A simulator bound to the dying operation drops the pointer,
// stops its run, forgets its pen strips and laser node, and unbinds the stock model and the echo
// writer. It then tells its window, which starts its memo and counter anew.
void TSimulatore2D::OperationGone(const TSimOperation* operation)
{
    for (TSimulatore2D* sim : Simulators())
        if (sim->m_Op == operation) {
            sim->m_Op = nullptr;
            sim->m_Running = false;
            sim->m_Prepared = false;
            sim->CloseStrips();
            sim->m_LaserNode = NoSceneNode;
            if (sim->m_Solid)
                sim->m_Solid->BindOperation(nullptr);
            if (sim->m_EchoWriter)
                sim->m_EchoWriter->SetCurrentOperation(nullptr);
            if (sim->m_Window)
                sim->m_Window->SimulatedOperationChanged(nullptr);
        }
}

const TDatiUtBase* TSimulatore2D::Tool() const { return m_Op ? m_Op->ToolData() : nullptr; }

TSceneNodeId TSimulatore2D::Group() const { return m_Op ? m_Op->DisplayGroup() : NoSceneNode; }

double TSimulatore2D::SimTolerance() const { return AppConfig().SimulTol; }

// Speeds outside 1 to 9 are ignored, keeping the old delay; SetSpeed(3) sets 125 ms.
void TSimulatore2D::SetSpeed(int32_t speed)
{
    if (speed < 1 || speed > 9)
        return;
    m_Speed = speed;
    m_Delay = kDelays[static_cast<size_t>(speed - 1)];
}

int32_t TSimulatore2D::GetTotalTime() const
{
    // Feed and rapid seconds are summed and rounded to whole seconds, then clamped to the int32_t
    // range before the cast: 59.6 + 0.5 gives 60.
    const double total = std::nearbyint(m_FeedSeconds + m_RapidSeconds);
    return static_cast<int32_t>(std::clamp(total, 0.0, 2147483647.0));
}

// Pumps repaints and events until ms milliseconds pass, rather than sleeping, so the window stays
// live; without a clock it returns at once.
void TSimulatore2D::Wait(uint32_t ms)
{
    if (!m_Clock)
        return;
    const uint64_t start = m_Clock->TickMs();
    while (m_Clock->TickMs() - start < ms)
        PumpMessages();
}

void TSimulatore2D::PumpMessages()
{
    // The repaint is requested before events run, so the paint those events trigger shows the path
    // drawn so far.
    if (m_View)
        m_View->Repaint();
    if (m_Clock)
        m_Clock->ProcessMessages();
}

void TSimulatore2D::ShowCounter()
{
    // Callers set the counter to -1 and call this, so the display starts at 0 of the total; each
    // move then raises it by one, such as 3/10.
    ++m_Counter;
    if (m_Window)
        m_Window->SetSimStatus(LangText(LangKeys::String::SimMoveCounter) + std::to_string(m_Counter) + "/" +
                               std::to_string(m_TotalMoves));
}

void TSimulatore2D::ShowTimeText()
{
    if (m_View)
        m_View->ShowInfoText(LangText(LangKeys::String::SimMachiningTime) + SecondsToHMS(GetTotalTime()));
}

void TSimulatore2D::SetShowTool(bool show)
{
    // PlaceTool reads this flag, so a hidden tool is not moved during a run.
    m_ShowTool = show;
    if (const TDatiUtBase* tool = Tool())
        ToolSceneObjects().ShowSolid(*tool, show);
}

// --- Choosing and preparing --------------------------------------------------------------

void TSimulatore2D::SelectOperation(TSimOperation* operation)
{
    // A null operation leaves the current one and all its state untouched.
    if (!operation)
        return;
    m_Op = operation;
    // m_Op is set first because PrepareOperation, Group() and Tool() all read it.
    PrepareOperation();
    m_CurveIndex = 0;
    m_VertexIndex = 0;
    // The echo follows the window's G-code box as it stands at selection; Finish turns it off
    // again.
    m_Echo = m_Window && m_Window->GCodeSimChecked();
    if (m_EchoWriter)
        m_EchoWriter->SetCurrentOperation(operation);
    if (m_Window)
        m_Window->SimulatedOperationChanged(operation);
}

// Resets all per-run state for m_Op: window controls for its kind, tool solid, move total,
// counter, Z gauge, bounds and start point. It also clears the operation's drawn group and the pen
// strips, then makes or frees the stock model and prepares the lathe.
void TSimulatore2D::PrepareOperation()
{
    if (!m_Op)
        return;
    m_Prepared = true;
    m_LaserShown = false;
    const int32_t kind = m_Op->Kind();
    // Kinds 7 and 11 run as lathe operations: the Z gauge is hidden, and the moves go through
    // LatheLoop and the SimLathe methods.
    m_Lathe = kind == 7 || kind == 11;
    // True width and solid simulation are offered only for kinds 1, 2 and 3.
    const bool widthKinds = kind == 1 || kind == 2 || kind == 3;
    if (m_Window) {
        m_Window->SetZGaugeVisible(!m_Lathe);
        m_Window->SetTrueWidthEnabled(widthKinds);
        m_Window->SetSolidSimEnabled(widthKinds);
    }
    UpdateSolidControls();
    // Read after the box's enabled state is set above.
    m_TrueWidth = m_Window && m_Window->TrueWidthChecked();
    if (const TDatiUtBase* tool = Tool())
        ToolSceneObjects().CreateSolid(*tool, false);
    SetShowTool(m_Window && m_Window->ShowToolChecked());

    m_FeedSeconds = 0.0;
    m_RapidSeconds = 0.0;
    m_Finished = false;
    m_AtCurveStart = true;
    m_TotalMoves = 0;
    // The move total is the sum of vertex counts: curves of 4 and 6 vertices give 10.
    for (int32_t i = 0; i < m_Op->ToolpathCount(); ++i)
        m_TotalMoves += m_Op->Toolpath(i).VertexCount();
    m_Counter = -1;
    ShowCounter();

    // The sentinel differs from any real Z, so the first UpdateZGauge always redraws the gauge.
    m_LastZShown = NothingShown;
    ResetBounds();
    // The run starts as a line at the rapid height, keeping the X and Y left in m_Last.
    m_Last.Kind = 0;
    m_Last.EndPoint.Z = m_Op->ZRapid();
    if (m_View)
        m_View->ClearSceneGroup(Group());
    CloseStrips();
    m_LaserCreated = false;
    m_LaserNode = NoSceneNode;
    m_Dots.clear();
    // A model left from the operation before goes when the box is off (a
    // kind without the solid simulation switches it off).
    if (m_Window && m_Window->SolidSimChecked())
        CreateSolid();
    else
        FreeSolid();
    // Runs last because it places the tool and reapplies m_ShowTool, which is set above.
    if (m_Lathe)
        PrepareLathe();
}

// --- Play ----------------------------------------------------------------------------------

void TSimulatore2D::Play()
{
    // Events pumped inside a loop can call Play again; m_InLoop makes that call return before it
    // touches the buttons.
    if (m_InLoop)
        return;
    // A finished run plays nothing until Rewind or a new selection clears m_Finished.
    if (m_Op && !m_Finished) {
        m_InLoop = true;
        if (m_Lathe)
            LatheLoop();
        else
            MillLoop();
        m_InLoop = false;
    }
    // Reached whether the loop ended or returned early from Pace, so the window's play buttons are
    // restored every time.
    m_Running = false;
    if (m_Window)
        m_Window->RestorePlayButtons();
}

// Delays above 1 ms pump events and then sleep. At 1 ms there is no sleep, and events are pumped
// only on vertices 0, 10, 20 and so on. Returns false when StillRunning fails, before or after the
// pause.
bool TSimulatore2D::Pace(const TSimOperation* operation, int32_t vertexIndex)
{
    if (!StillRunning(operation))
        return false;
    if (m_Clock) {
        if (m_Delay > 1) {
            PumpMessages();
            m_Clock->Sleep(m_Delay);
        } else if (vertexIndex % 10 == 0) {
            PumpMessages();
        }
    }
    // The pumped events may have stopped the play or removed the operation, so this is checked
    // again before the loop reads op.
    return StillRunning(operation);
}

void TSimulatore2D::CloseCurve()
{
    // After each curve the tool goes up to the rapid plane, then to the retract height when
    // retract is on.
    SimZMove(true, m_Op->ZRapid());
    if (m_Op->RetractOn())
        SimZMove(true, m_Op->RetractZ());
}

void TSimulatore2D::EndOfRun(bool showTime)
{
    // The totals are cleared only after ShowTimeText has read them, so the next run counts from
    // zero.
    m_Finished = true;
    m_Running = false;
    if (showTime)
        ShowTimeText();
    m_Counter = -1;
    m_FeedSeconds = 0.0;
    m_RapidSeconds = 0.0;
    // The centre is computed once, only when no earlier pass computed it.
    if (!m_Bounds.Computed)
        ComputeBoundsCentre();
}

void TSimulatore2D::MillLoop()
{
    // Pace compares this pointer with the current operation, so a play whose operation changed
    // stops at the next vertex.
    TSimOperation* const op = m_Op;
    m_Running = true;
    // A laser operation adds each curve's dots in turn, with no moves, counter or pacing.
    const bool laser = op->Kind() == kLaserEngraving;
    if (laser)
        CreateLaserDots();
    for (int32_t ci = std::max(m_CurveIndex, 0); ci < op->ToolpathCount(); ++ci) {
        m_CurveIndex = ci;
        // A curve Code above DrillCodeBase marks drilling, and the difference is the cycle number
        // passed on.
        m_Drilling = op->Toolpath(ci).Code > DrillCodeBase;
        if (laser) {
            AddLaserDots(op->Toolpath(ci));
            m_VertexIndex = 0;
            continue;
        }
        for (int32_t vi = std::max(m_VertexIndex, 0); vi < op->Toolpath(ci).VertexCount(); ++vi) {
            const TCurvaNci3d& curve = op->Toolpath(ci);
            const TAVertice3d v = curve.Vertices[static_cast<size_t>(vi)];
            m_VertexIndex = vi;
            if (vi == 0)
                m_AtCurveStart = true;
            if (m_Drilling) {
                // Phase 0 marks the curve's first hole and phase 1 every later hole; phase 2,
                // after the last hole, is issued below.
                SimDrillHole(v, curve.Code - DrillCodeBase, vi == 0 ? 0 : 1, m_Echo);
            } else if (v.Kind != 0) {
                SimArc(m_Last, v, m_Echo);
            } else if (vi == 0) {
                if (op->RetractOn()) {
                    SimZMove(true, op->RetractZ());
                    SimRapid(v, m_Echo, op->RetractZ());
                } else {
                    SimRapid(v, m_Echo, op->ZRapid());
                }
                SimZMove(true, op->ZRapid());
                SimZMove(false, v.EndPoint.Z);
            } else {
                SimLine(m_Last, v, m_Echo);
            }
            ShowCounter();
            // A stopped play goes on with the next vertex.
            m_VertexIndex = vi + 1;
            if (!Pace(op, vi))
                return;
        }
        // Phase 2 draws nothing and only echoes the cycle's closing block.
        if (m_Drilling && op->Toolpath(ci).VertexCount() > 0) {
            const TCurvaNci3d& curve = op->Toolpath(ci);
            SimDrillHole(curve.Vertices.back(), curve.Code - DrillCodeBase, 2, m_Echo);
        }
        CloseCurve();
        // The next curve starts at vertex 0, also when the play resumed mid-curve.
        m_VertexIndex = 0;
    }
    EndOfRun(true);
}

// Each vertex goes through SimLatheVertex, with no retract or rapid plane between curves. After
// the last curve the tool rapids home, and no time text is shown.
void TSimulatore2D::LatheLoop()
{
    TSimOperation* const op = m_Op;
    m_Running = true;
    for (int32_t ci = std::max(m_CurveIndex, 0); ci < op->ToolpathCount(); ++ci) {
        m_CurveIndex = ci;
        for (int32_t vi = std::max(m_VertexIndex, 0); vi < op->Toolpath(ci).VertexCount(); ++vi) {
            const TAVertice3d v = op->Toolpath(ci).Vertices[static_cast<size_t>(vi)];
            m_VertexIndex = vi;
            if (vi == 0)
                m_AtCurveStart = true;
            SimLatheVertex(v);
            ShowCounter();
            m_VertexIndex = vi + 1;
            if (!Pace(op, vi))
                return;
        }
        m_VertexIndex = 0;
    }
    // The home Z goes in the first coordinate and the home X in the second, the order PrepareLathe
    // and SimLatheVertex also use.
    SimLatheRapid(TAVertice3d::CreateAt({op->LatheHomeZ(), op->LatheHomeX(), 0.0}));
    EndOfRun(false);
}

// --- Step ------------------------------------------------------------------------------------

void TSimulatore2D::StepMove()
{
    // A curve index outside the toolpath, or a run in a loop, makes the step do nothing.
    if (m_InLoop || !m_Op || m_Finished || m_CurveIndex < 0 || m_CurveIndex >= m_Op->ToolpathCount())
        return;
    TSimOperation* const op = m_Op;
    const int32_t count = op->ToolpathCount();
    const bool lastCurve = m_CurveIndex == count - 1;
    // m_LastCurve is set by the step past the lathe toolpath's last vertex, so this step only
    // sends the tool home.
    if (m_Lathe && m_LastCurve) {
        // The step after the lathe toolpath's last vertex: back home.
        SimLatheRapid(TAVertice3d::CreateAt({op->LatheHomeZ(), op->LatheHomeX(), 0.0}));
        m_Finished = true;
        return;
    }
    const TCurvaNci3d& curve = op->Toolpath(m_CurveIndex);
    const int32_t n = curve.VertexCount();
    m_Drilling = curve.Code > DrillCodeBase;
    const bool laser = op->Kind() == kLaserEngraving;
    // An empty curve or a laser curve is taken whole in one step; after the last curve the run
    // ends and the time is shown.
    if (n == 0 || laser) {
        if (laser) {
            if (!m_LaserCreated)
                CreateLaserDots();
            AddLaserDots(curve);
        }
        m_VertexIndex = 0;
        m_AtCurveStart = true;
        if (lastCurve) {
            m_Finished = true;
            ShowTimeText();
        } else {
            ++m_CurveIndex;
        }
        return;
    }
    // Keeps the index inside the curve: with n = 4, an index of 4 becomes 3.
    m_VertexIndex = std::clamp(m_VertexIndex, 0, n - 1);
    const int32_t vi = m_VertexIndex;
    const TAVertice3d v = curve.Vertices[static_cast<size_t>(vi)];
    if (m_Drilling) {
        SimDrillHole(v, curve.Code - DrillCodeBase, vi == 0 ? 0 : 1, m_Echo);
    } else if (m_Lathe) {
        SimLatheVertex(v);
    } else if (v.Kind != 0) {
        SimArc(m_Last, v, m_Echo);
    } else if (vi == 0) {
        // Only the first step on a curve's first vertex brings the tool over it at rapid height;
        // the second step at that vertex does the feed to its Z again.
        if (m_AtCurveStart) {
            if (op->RetractOn())
                SimRapid(v, m_Echo, op->RetractZ());
            SimRapid(v, m_Echo, op->ZRapid());
        }
        SimZMove(false, v.EndPoint.Z);
    } else {
        SimLine(m_Last, v, m_Echo);
    }
    // The step that only brings the tool to a curve leaves the counter alone.
    if (!m_AtCurveStart)
        ShowCounter();

    // Milling takes two steps on a curve's first vertex. For a curve of three lines, step one
    // rapids and plunges with the index kept at 0. Step two counts and moves the index to 1. Steps
    // three and four feed to vertices 1 and 2. Drilling and lathe curves count and advance in the
    // first step.
    if (vi < n - 1) {
        if (m_AtCurveStart) {
            m_AtCurveStart = false;
            if (m_Drilling || m_Lathe) {
                ++m_VertexIndex;
                ShowCounter();
            }
        } else {
            ++m_VertexIndex;
        }
    } else if (!lastCurve) {
        // Lathe curves run straight on, without lifting to the rapid plane between them.
        if (!m_Lathe)
            CloseCurve();
        m_VertexIndex = 0;
        m_AtCurveStart = true;
        ++m_CurveIndex;
    } else if (m_Lathe) {
        m_LastCurve = true;
    } else {
        m_Finished = true;
        CloseCurve();
        ShowTimeText();
    }
}

// --- Rewind, clear, finish -----------------------------------------------------------------------

void TSimulatore2D::Rewind()
{
    // Keeps the prepared operation but sends the run back to its first vertex, with an empty path,
    // counter and time.
    if (m_InLoop || !m_Op)
        return;
    // The stock model takes the window's quality, or 4 when there is no window.
    if (m_Solid)
        m_Solid->SetQuality(m_Window ? m_Window->SolidQuality() : 4);
    ClearPath();
    m_CurveIndex = 0;
    m_VertexIndex = 0;
    m_TextLineIndex = 0;
    m_Finished = false;
    m_AtCurveStart = true;
    m_LaserShown = false;
    if (m_Window) {
        m_Window->MemoClear();
        // Five placeholder lines: EchoGCode appends while the memo has five or fewer lines, so the
        // memo scrolls once it holds six.
        for (int i = 0; i < 5; ++i)
            m_Window->MemoAdd(".....");
    }
    m_Counter = -1;
    ShowCounter();
    m_FeedSeconds = 0.0;
    m_RapidSeconds = 0.0;
    m_LaserCreated = false;
    m_LaserNode = NoSceneNode;
    m_Dots.clear();
    // Redoes the lathe tool offsets and the home placement of the tool.
    if (m_Lathe)
        PrepareLathe();
}

void TSimulatore2D::ClearPath()
{
    if (!m_Op)
        return;
    // Clears only the current operation's group; the pen strips are closed, so new strokes start
    // new nodes.
    if (m_View)
        m_View->ClearSceneGroup(Group());
    m_LaserShown = false;
    // The dots went with the group: a play that goes on draws only the
    // dots still to come.
    m_LaserNode = NoSceneNode;
    m_Dots.clear();
    CloseStrips();
}

// Also clears the text operation's group and tool, ends the run with Finish, marks the bounds as
// not computed, and tells the window that nothing is simulated.
void TSimulatore2D::ClearDrawings()
{
    m_Running = false;
    ClearPath();
    // Skipped when the text operation is the current one, because ClearPath has already cleared
    // its group.
    if (m_View && m_TextOp && m_Op != m_TextOp.get())
        m_View->ClearSceneGroup(m_TextOp->DisplayGroup());
    if (m_TextOp && m_TextMode)
        ToolSceneObjects().FreeSolid(m_TextOp->Tool());
    Finish();
    m_Bounds.Computed = false;
    if (m_Window)
        m_Window->SimulatedOperationChanged(nullptr);
}

// Ends a run and frees the tool solid and the stock model; m_Op stays bound.
void TSimulatore2D::Finish()
{
    m_ShowTool = false;
    m_Echo = false;
    m_Running = false;
    m_Prepared = false;
    m_TextMode = false;
    if (const TDatiUtBase* tool = Tool())
        ToolSceneObjects().FreeSolid(*tool);
    FreeSolid();
}

// Without force, a shown path is hidden and the method returns. Otherwise the whole path is drawn
// at once, with no echo, no true-width bands and no pacing. The operation stays bound in m_Op, and
// Finish is called at the end.
void TSimulatore2D::ShowWholePath(TSimOperation* operation, bool force)
{
    if (!operation)
        return;
    if (!force && operation->Shown()) {
        operation->SetShown(false);
        if (m_View)
            m_View->ClearSceneGroup(operation->DisplayGroup());
        if (operation == m_Op)
            CloseStrips();
        return;
    }
    operation->SetShown(true);
    // Switched before the drawing, so Group(), Tool() and every move work on this operation.
    m_Op = operation;
    const int32_t count = operation->ToolpathCount();
    // An operation without curves is marked shown and bound, but is not prepared or drawn.
    if (count == 0)
        return;
    PrepareOperation();
    // Echo and true width are switched off for the drawing and restored afterwards.
    const bool echo = m_Echo;
    const bool trueWidth = m_TrueWidth;
    m_Echo = false;
    m_TrueWidth = false;
    const int32_t kind = operation->Kind();
    if (kind == kLaserEngraving)
        CreateLaserDots();
    // The loop also stops when m_Op changes, as when OperationGone clears it.
    for (int32_t ci = 0; ci < count && m_Op == operation; ++ci) {
        m_CurveIndex = ci;
        m_LastCurve = ci == count - 1;
        const TCurvaNci3d& curve = operation->Toolpath(ci);
        const int32_t n = curve.VertexCount();
        if (kind == kLaserEngraving) {
            AddLaserDots(curve);
        } else if (m_Lathe) {
            SimLatheCurve(curve);
        } else if (kind == kDrilling) {
            m_Drilling = true;
            for (int32_t vi = 0; vi < n; ++vi)
                SimDrillHole(curve.Vertices[static_cast<size_t>(vi)], 0, vi == 0 ? 0 : 1, false);
            if (n > 0)
                CloseCurve();
        } else if (n >= 2) {
            m_Drilling = false;
            const TAVertice3d& first = curve.Vertices.front();
            if (operation->RetractOn())
                SimRapid(first, false, operation->RetractZ());
            SimRapid(first, false, operation->ZRapid());
            SimZMove(false, first.EndPoint.Z);
            for (int32_t vi = 1; vi < n; ++vi) {
                const TAVertice3d& v = curve.Vertices[static_cast<size_t>(vi)];
                if (v.Kind != 0)
                    SimArc(m_Last, v, false);
                else
                    SimLine(m_Last, v, false);
            }
            // At a curve's end the tool rapids over the last vertex at the retract height, or else
            // rises to the rapid plane.
            if (operation->RetractOn())
                SimRapid(curve.Vertices.back(), false, operation->RetractZ());
            else
                SimZMove(true, operation->ZRapid());
        }
    }
    ComputeBoundsCentre();
    m_Echo = echo;
    m_TrueWidth = trueWidth;
    Finish();
}

// --- Machine marker --------------------------------------------------------------------------------

const TDatiUtBase& TSimulatore2D::MarkerTool() const { return *m_MarkerTool; }

// Prepares a run in text mode with the marker tool and no operation: not lathe, zero time, counter
// at 0, gauge and bounds reset.
void TSimulatore2D::ShowMachineMarker()
{
    m_Prepared = true;
    m_TextMode = true;
    m_Lathe = false;
    m_FeedSeconds = 0.0;
    m_RapidSeconds = 0.0;
    m_Finished = false;
    m_AtCurveStart = true;
    m_Counter = -1;
    ShowCounter();
    m_LastZShown = NothingShown;
    ToolSceneObjects().CreateMarker(*m_MarkerTool);
    ResetBounds();
}

void TSimulatore2D::HideMachineMarker()
{
    m_Prepared = false;
    ToolSceneObjects().FreeMarker(*m_MarkerTool);
}

void TSimulatore2D::MoveMarker(double x, double y, double z) { ToolSceneObjects().MoveMarker(*m_MarkerTool, x, y, z); }

// --- Drawing helpers --------------------------------------------------------------------------------

void TSimulatore2D::PlaceTool(double x, double y, double z)
{
    if (!m_ShowTool)
        return;
    if (const TDatiUtBase* tool = Tool())
        ToolSceneObjects().MoveSolid(*tool, x, y, z);
}

// Adds the lathe tool offsets set in PrepareLathe before placing the solid.
void TSimulatore2D::PlaceLatheTool(const TVector3D& p) { PlaceTool(p.X + m_LatheDx, p.Y + m_LatheDy, p.Z); }

// Uses the last node as the strip's new end.
void TSimulatore2D::Stroke(TPen pen, std::vector<TVector3D> nodes)
{
    if (!nodes.empty()) {
        const TVector3D end = nodes.back();
        Stroke(pen, std::move(nodes), end);
    }
}

// Each pen keeps one lines node that grows across moves. The first stroke makes the node, with the
// pen's colour and width from the config. A stroke starting exactly at the strip's end is appended
// with its first node dropped. Any other stroke is added as a separate run in the same node.
void TSimulatore2D::Stroke(TPen pen, std::vector<TVector3D> nodes, const TVector3D& end)
{
    TSceneBuilder* scene = ViewServices().Scene;
    if (!scene || nodes.empty())
        return;
    // The pen's value indexes arrays of three, so only values 0 to 2 are in range.
    TPenStrip& strip = m_Pens[static_cast<size_t>(pen)];
    if (strip.Node == NoSceneNode) {
        const TAppConfig& config = AppConfig();
        const uint32_t colours[] = {config.ToolPathG0, config.ToolPathG1, config.ToolPathG2};
        const int32_t widths[] = {config.ToolPathG0LW, config.ToolPathG1LW, config.ToolPathG2LW};
        TSceneLines lines;
        lines.Color = SceneColorFromWinColor(colours[static_cast<size_t>(pen)]);
        lines.LineWidth = static_cast<float>(widths[static_cast<size_t>(pen)]);
        lines.Nodes = std::move(nodes);
        strip.Node = scene->AddLines(Group(), lines);
    } else if (nodes[0].X == strip.End.X && nodes[0].Y == strip.End.Y && nodes[0].Z == strip.End.Z) {
        if (nodes.size() > 1) {
            nodes.erase(nodes.begin());
            scene->AppendLines(strip.Node, nodes);
        }
    } else {
        scene->AppendLinesRun(strip.Node, nodes);
    }
    strip.End = end;
}

void TSimulatore2D::CloseStrips()
{
    // The nodes stay in the scene; only their handles go, so the next stroke of each pen makes a
    // new node.
    m_Pens = {};
}

void TSimulatore2D::FeedTo(const TVector3D& p)
{
    Stroke(TPen::Feed, {m_Last.EndPoint, p});
}

void TSimulatore2D::DrawArc(const TVector3D& from, const TAVertice3d& vertex)
{
    // Z runs along the arc as the machine moves it; an arc ending where it
    // starts is one full turn.
    std::vector<TVector3D> nodes{from};
    // The arc's points follow from the first node, the current position.
    for (const TVector3D& p : MachineArcPoints(MachineArcOf(from, vertex), SimTolerance()))
        nodes.push_back(p);
    Stroke(TPen::Arc, std::move(nodes));
}

// The feed is taken per minute: 100 units at feed 500 give 100 / 500 * 60 = 12 seconds. A rapid
// uses the writer's rapid feed rate, and a feed uses the tool's feed.
void TSimulatore2D::AddTime(double length, bool rapid)
{
    double feed = 0.0;
    if (rapid)
        feed = GCodeWriter().RapidFeedrate;
    else if (const TDatiUtBase* tool = Tool())
        feed = tool->Feed;
    // No feed rate, no time (rather than a division by zero).
    if (!(feed > 0.0) || !std::isfinite(length))
        return;
    const double seconds = length / feed * 60.0;
    (rapid ? m_RapidSeconds : m_FeedSeconds) += seconds;
}

// --- Single moves -------------------------------------------------------------------------------------

void TSimulatore2D::SimRapid(const TAVertice3d& vertex, bool echo, double z)
{
    if (!m_Op)
        return;
    ExtendBounds(vertex);
    Stroke(TPen::Rapid, {m_Last.EndPoint, At(vertex.EndPoint, z)});
    CutStock(m_Last.EndPoint, At(vertex.EndPoint, z), true);
    PlaceTool(vertex.EndPoint.X, vertex.EndPoint.Y, z);
    AddTime(Distance(m_Last.EndPoint, vertex.EndPoint), true);
    if (echo && m_EchoWriter)
        EchoGCode(m_EchoWriter->XYMove(vertex, true));
    m_Last = vertex;
    m_Last.EndPoint.Z = z;
}

// A vertical move from m_Last to z, timed by the Z change alone. Its echo is left out while
// drilling, because the cycle block stands for the whole hole.
void TSimulatore2D::SimZMove(bool rapid, double z)
{
    if (!m_Op)
        return;
    ExtendZBounds(z);
    const TVector3D target = At(m_Last.EndPoint, z);
    if (!m_Drilling && m_Echo && m_EchoWriter)
        EchoGCode(m_EchoWriter->ZMove(z, rapid));
    UpdateZGauge(rapid, z);
    if (rapid)
        Stroke(TPen::Rapid, {m_Last.EndPoint, target});
    else
        FeedTo(target);
    CutStock(m_Last.EndPoint, target, rapid);
    PlaceTool(target.X, target.Y, target.Z);
    AddTime(std::abs(z - m_Last.EndPoint.Z), rapid);
    m_Last.EndPoint.Z = z;
}

// A feed move from from to the vertex, with a true-width band when the tool offset is not zero;
// the bounds are extended before m_Last changes.
void TSimulatore2D::SimLine(const TAVertice3d& from, const TAVertice3d& vertex, bool echo)
{
    if (!m_Op)
        return;
    ExtendBounds(vertex);
    UpdateZGauge(false, vertex.EndPoint.Z);
    FeedTo(vertex.EndPoint);
    const double w = m_Op->CompOffset();
    if (m_TrueWidth && !IsSameValue(w, 0.0))
        LineWidth(from.EndPoint, vertex.EndPoint, w);
    CutStock(from.EndPoint, vertex.EndPoint, false);
    PlaceTool(vertex.EndPoint.X, vertex.EndPoint.Y, vertex.EndPoint.Z);
    AddTime(Distance(from.EndPoint, vertex.EndPoint), false);
    if (echo && m_EchoWriter)
        EchoGCode(m_EchoWriter->XYZMove(vertex));
    m_Last = vertex;
}

// Every straight move of a play cuts the stock model, rapids in their own
// colour, where the operation has a tool width to cut with.
void TSimulatore2D::CutStock(const TVector3D& from, const TVector3D& to, bool rapid)
{
    // Without a stock model or with a zero offset, no stock is cut.
    if (m_Solid && m_Op && !IsSameValue(m_Op->CompOffset(), 0.0))
        m_Solid->CutMove(from, to, rapid);
}

// The band is a slot: the right-hand edge, a half circle round the end, the left-hand edge back,
// and a half circle round the start. For (0,0) to (10,0) with w = 2, n is (0,-2), so the edges run
// along y = -2 and y = 2.
void TSimulatore2D::LineWidth(const TVector3D& from, const TVector3D& to, double w)
{
    TSceneBuilder* scene = ViewServices().Scene;
    const double dx = to.X - from.X;
    const double dy = to.Y - from.Y;
    const double l = std::hypot(dx, dy);
    // A move without a direction in the plane (a plunge) has no band.
    if (!scene || l <= 0.0)
        return;
    const TVector2D n{dy / l * w, -dx / l * w}; // right of the move
    const double z = to.Z;
    const double tol = SimTolerance();
    TScenePolygon polygon;
    polygon.Color = SceneColorFromWinColor(AppConfig().ToolPathG1);
    std::vector<TVector3D>& p = polygon.Nodes;
    p.push_back({from.X + n.X, from.Y + n.Y, z});
    p.push_back({to.X + n.X, to.Y + n.Y, z});
    AppendArc(p, XY(to), {to.X + n.X, to.Y + n.Y}, {to.X - n.X, to.Y - n.Y}, false, z, tol);
    p.push_back({from.X - n.X, from.Y - n.Y, z});
    AppendArc(p, XY(from), {from.X - n.X, from.Y - n.Y}, {from.X + n.X, from.Y + n.Y}, false, z, tol);
    // The last arc point closes onto the first.
    if (p.size() > 1)
        p.pop_back();
    scene->AddPolygon(Group(), polygon);
}

// Feed along an arc: the arc drawn with Z along it, an optional true-width band, the stock cut,
// the tool placed, and time from the arc length.
void TSimulatore2D::SimArc(const TAVertice3d& from, const TAVertice3d& vertex, bool echo)
{
    if (!m_Op)
        return;
    ExtendBounds(vertex);
    const bool clockwise = vertex.Kind == -1;
    const TVector2D start = XY(from.EndPoint);
    const TVector2D end = XY(vertex.EndPoint);
    const TVector2D centre = XY(vertex.Centre);
    const double cz = vertex.Centre.Z;
    DrawArc(from.EndPoint, vertex);
    const double w = m_Op->CompOffset();
    if (m_TrueWidth && !IsSameValue(w, 0.0)) {
        if (MachineArcOf(from.EndPoint, vertex).FullTurn) {
            // A full turn's band in two halves, through the opposite point.
            const TVector2D opposite{2.0 * centre.X - start.X, 2.0 * centre.Y - start.Y};
            // For a start of (5,0) round (0,0), the opposite point is (-5,0); each half then has
            // distinct ends.
            ArcWidth(start, opposite, centre, clockwise, cz, w);
            ArcWidth(opposite, end, centre, clockwise, cz, w);
        } else {
            ArcWidth(start, end, centre, clockwise, cz, w);
        }
    }
    if (m_Solid && !IsSameValue(w, 0.0))
        m_Solid->CutArc(from, vertex);
    PlaceTool(vertex.EndPoint.X, vertex.EndPoint.Y, vertex.EndPoint.Z);
    AddTime(MachineArcLength(MachineArcOf(from.EndPoint, vertex)), false);
    if (echo && m_EchoWriter)
        EchoGCode(m_EchoWriter->XYMove(vertex, false));
    m_Last = vertex;
}

// A ring sector: the outer arc at hi, a round end at end, the inner arc back at lo, and a round
// end at start. Using max and min lets a negative w give the same band: with ra = 5 and w = ±2, hi
// is 7 and lo is 3. An inner radius of 0 or less is replaced by the centre.
void TSimulatore2D::ArcWidth(const TVector2D& start, const TVector2D& end, const TVector2D& centre, bool clockwise,
                             double z, double w)
{
    TSceneBuilder* scene = ViewServices().Scene;
    const double ra = std::hypot(start.X - centre.X, start.Y - centre.Y);
    const double re = std::hypot(end.X - centre.X, end.Y - centre.Y);
    if (!scene || ra <= 0.0 || re <= 0.0)
        return;
    const TVector2D u0{(start.X - centre.X) / ra, (start.Y - centre.Y) / ra};
    const TVector2D u1{(end.X - centre.X) / re, (end.Y - centre.Y) / re};
    auto on = [&](const TVector2D& u, double r) { return TVector2D{centre.X + u.X * r, centre.Y + u.Y * r}; };
    const double tol = SimTolerance();
    TScenePolygon polygon;
    polygon.Color = SceneColorFromWinColor(AppConfig().ToolPathG1);
    std::vector<TVector3D>& p = polygon.Nodes;
    const double outer = ra + w;
    const double inner = ra - w;
    const double hi = std::max(outer, inner);
    const double lo = std::min(outer, inner);
    if (hi > 0.0) {
        const TVector2D s = on(u0, hi);
        p.push_back({s.X, s.Y, z});
        AppendArc(p, centre, s, on(u1, hi), clockwise, z, tol);
    } else {
        p.push_back({centre.X, centre.Y, z});
    }
    // Round ends bulge the way of travel: the same turning sense as the arc.
    const TVector2D outerEnd = hi > 0.0 ? on(u1, hi) : centre;
    const TVector2D innerEnd = lo > 0.0 ? on(u1, lo) : centre;
    AppendArc(p, end, outerEnd, innerEnd, clockwise, z, tol);
    if (lo > 0.0)
        AppendArc(p, centre, on(u1, lo), on(u0, lo), !clockwise, z, tol);
    const TVector2D innerStart = lo > 0.0 ? on(u0, lo) : centre;
    const TVector2D outerStart = hi > 0.0 ? on(u0, hi) : centre;
    AppendArc(p, start, innerStart, outerStart, clockwise, z, tol);
    if (p.size() > 1)
        p.pop_back();
    scene->AddPolygon(Group(), polygon);
}

void TSimulatore2D::SimDrillHole(const TAVertice3d& vertex, int32_t cycle, int32_t phase, bool echo)
{
    if (!m_Op)
        return;
    // Phase 2 draws nothing and only echoes the cycle's closing block.
    if (phase != 2) {
        // The program writes the cycle with the rapid plane as its R, from
        // the rapid plane, and every hole goes back up to it.
        const double zr = m_Op->ZRapid();
        const bool retract = phase == 0 && m_Op->RetractOn();
        SimCycleHole(vertex, retract ? m_Op->RetractZ() : zr, zr, zr);
    }
    if (echo && m_EchoWriter)
        EchoGCode(m_EchoWriter->CycleTemplateLine(cycle, phase, vertex));
}

// A hole is drawn in order. Go to travel height if not there, rapid in XY to above the hole, and
// drop to r if it differs. Then draw the hole circle, feed to the hole's Z and rapid up to clear.
void TSimulatore2D::SimCycleHole(const TAVertice3d& hole, double travel, double r, double clear)
{
    if (!m_Op)
        return;
    ExtendBounds(hole);
    ExtendZBounds(travel);
    if (m_Last.EndPoint.Z != travel)
        SimZMove(true, travel);
    const TVector3D above = At(hole.EndPoint, travel);
    if (m_Last.EndPoint.X != above.X || m_Last.EndPoint.Y != above.Y) {
        Stroke(TPen::Rapid, {m_Last.EndPoint, above});
        CutStock(m_Last.EndPoint, above, true);
        PlaceTool(above.X, above.Y, above.Z);
        AddTime(Distance(m_Last.EndPoint, above), true);
    }
    // m_Last takes the hole's X and Y at travel height, so the Z moves after it go straight down
    // over the hole.
    m_Last = hole;
    m_Last.EndPoint = above;
    if (r != travel)
        SimZMove(true, r);
    DrawHoleCircle(hole.EndPoint);
    SimZMove(false, hole.EndPoint.Z);
    SimZMove(true, clear);
}

// Draws a circle of radius |offset| at the hole bottom: a filled disc with true width, or a feed
// outline otherwise. A zero offset draws nothing.
void TSimulatore2D::DrawHoleCircle(const TVector3D& bottom)
{
    const double w = m_Op->CompOffset();
    TSceneBuilder* scene = ViewServices().Scene;
    if (!scene || IsSameValue(w, 0.0))
        return;
    const double z = bottom.Z;
    const TVector2D c = XY(bottom);
    const double r = std::abs(w);
    std::vector<TVector3D> ring{{c.X + r, c.Y, z}};
    AppendArc(ring, c, {c.X + r, c.Y}, {c.X - r, c.Y}, false, z, SimTolerance());
    AppendArc(ring, c, {c.X - r, c.Y}, {c.X + r, c.Y}, false, z, SimTolerance());
    if (m_TrueWidth) {
        TScenePolygon disc;
        disc.Color = SceneColorFromWinColor(AppConfig().ToolPathG1);
        // The disc leaves out the ring's last node, where the second half arc comes back to its
        // start.
        disc.Nodes.assign(ring.begin(), ring.end() - 1);
        scene->AddPolygon(Group(), disc);
    } else {
        Stroke(TPen::Feed, std::move(ring));
    }
}

// --- Laser dots -------------------------------------------------------------------------------------

void TSimulatore2D::CreateLaserDots()
{
    // Once per run: m_LaserCreated blocks a second call until Rewind or PrepareOperation clears
    // it.
    if (!m_Op || m_LaserCreated)
        return;
    m_Dots.clear();
    m_LaserNode = NoSceneNode;
    m_LaserShown = true;
    m_LaserCreated = true;
    m_FirstPointPending = true;
}

void TSimulatore2D::AddLaserDots(const TCurvaNci3d& curve)
{
    TSceneBuilder* scene = ViewServices().Scene;
    if (!m_Op || !scene)
        return;
    for (const TAVertice3d& v : curve.Vertices)
        m_Dots.push_back({v.EndPoint.X, v.EndPoint.Y, 0.0});
    // One points object holds every dot: it is made anew with the new ones.
    if (m_LaserNode != NoSceneNode)
        scene->RemoveNode(m_LaserNode);
    const TDatiUtBase* tool = Tool();
    const double diameter = tool ? tool->Diameter : 0.0;
    const double pixel = m_View ? m_View->PixelSize() : 0.0;
    TScenePoints points;
    points.Positions = m_Dots;
    points.Colors = {SceneColorFromWinColor(AppConfig().ToolPathG1, 1.0f)};
    points.PointSize = pixel > 0.0 ? static_cast<float>(std::clamp(diameter / pixel, 1.0, 256.0)) : 1.0f;
    points.Smooth = true;
    m_LaserNode = scene->AddPoints(Group(), points);
    m_LaserShown = true;
    if (m_View && m_LaserNode != NoSceneNode)
        m_View->ShowLaserDots(m_LaserNode, diameter);
}

// --- Lathe ---------------------------------------------------------------------------------------------

void TSimulatore2D::PrepareLathe()
{
    if (!m_Op)
        return;
    m_FirstPointPending = true;
    m_LastCurve = false;
    m_LatheDx = m_LatheDy = 0.0;
    if (const TDatiUtBase* tool = Tool(); tool && !(tool->LatheFlags & kLatheGeometryVariant)) {
        m_LatheDx = tool->Diameter;
        m_LatheDy = tool->ToolType == 0 ? tool->Diameter : -tool->Diameter;
    }
    PlaceTool(m_Op->LatheHomeZ(), m_Op->LatheHomeX(), 0.0);
    SetShowTool(m_ShowTool);
}

// Lathe moves are drawn at Z 0, cut no stock and leave the Z gauge alone.
void TSimulatore2D::SimLatheRapid(const TAVertice3d& vertex)
{
    if (!m_Op)
        return;
    ExtendBounds(vertex);
    Stroke(TPen::Rapid, {m_Last.EndPoint, At(vertex.EndPoint, 0.0)});
    PlaceLatheTool(vertex.EndPoint);
    AddTime(Distance(m_Last.EndPoint, vertex.EndPoint), true);
    if (m_Echo && m_EchoWriter)
        EchoGCode(m_EchoWriter->LatheMove(vertex, true));
    m_Last = vertex;
}

void TSimulatore2D::SimLatheLine(const TAVertice3d& from, const TAVertice3d& vertex)
{
    if (!m_Op)
        return;
    FeedTo(vertex.EndPoint);
    PlaceLatheTool(vertex.EndPoint);
    AddTime(Distance(from.EndPoint, vertex.EndPoint), false);
    if (m_Echo && m_EchoWriter)
        EchoGCode(m_EchoWriter->LatheMove(vertex, false));
    m_Last = vertex;
}

void TSimulatore2D::SimLatheArc(const TAVertice3d& from, const TAVertice3d& vertex)
{
    if (!m_Op)
        return;
    ExtendBounds(vertex);
    DrawArc(from.EndPoint, vertex);
    PlaceLatheTool(vertex.EndPoint);
    AddTime(MachineArcLength(MachineArcOf(from.EndPoint, vertex)), false);
    // The lathe block: a milling block would write the axis as X.
    if (m_Echo && m_EchoWriter)
        EchoGCode(m_EchoWriter->LatheMove(vertex, false));
    m_Last = vertex;
}

void TSimulatore2D::SimLatheCurve(const TCurvaNci3d& curve)
{
    if (!m_Op)
        return;
    for (const TAVertice3d& v : curve.Vertices)
        SimLatheVertex(v);
}

// The first vertex after preparation is reached by a rapid from home. After that, arcs go by kind
// and rapids by attribute, and every other vertex is a feed.
void TSimulatore2D::SimLatheVertex(const TAVertice3d& vertex)
{
    if (!m_Op)
        return;
    if (m_FirstPointPending) {
        // The program reaches its first point with the tool change's rapid:
        // drawn from the home point.
        m_FirstPointPending = false;
        m_Last = TAVertice3d::CreateAt({m_Op->LatheHomeZ(), m_Op->LatheHomeX(), 0.0});
        SimLatheRapid(vertex);
    } else if (vertex.Kind != 0) {
        SimLatheArc(m_Last, vertex);
    } else if (vertex.Attribute == LatheRapidAttribute) {
        SimLatheRapid(vertex);
    } else {
        // Every curve's first vertex too: the program writes each vertex
        // as its own move, rapid only where marked.
        SimLatheLine(m_Last, vertex);
    }
}

// --- Z gauge and echo ----------------------------------------------------------------------------------

void TSimulatore2D::UpdateZGauge(bool rapid, double z)
{
    if (z == m_LastZShown)
        return;
    m_LastZShown = z;
    if (!m_Window)
        return;
    m_Window->SetCurrentZText(FormatCoord(z));
    const TRulerScale ruler = m_Window->ZRuler();
    // A zero increment would divide by zero, so the gauge's height is left unchanged.
    if (ruler.ScalaTextIncrement == 0.0)
        return;
    const float p = static_cast<float>(z * ruler.ScalaFactor * 10.0 / ruler.ScalaTextIncrement + ruler.ScalaOffset);
    if (!std::isfinite(p))
        return;
    // Clamped before the cast, so an extreme ruler value cannot overflow int32_t.
    const auto height = static_cast<int32_t>(std::clamp(std::nearbyint(static_cast<double>(p)), -1e9, 1e9));
    const TAppConfig& config = AppConfig();
    m_Window->SetActiveZ(rapid ? config.ToolPathG0 : config.ToolPathG1, height);
    double& lowest = rapid ? m_LowestRapid : m_LowestFeed;
    if (z < lowest) {
        lowest = z;
        if (rapid)
            m_Window->SetLowestRapid(height - 1, FormatCoord(z));
        else
            m_Window->SetLowestFeed(height - 1, FormatCoord(z));
    }
}

void TSimulatore2D::EchoGCode(const std::string& line)
{
    if (!m_Echo || line.empty() || !m_Window)
        return;
    const int32_t n = m_Window->MemoLineCount();
    int32_t index = n;
    if (n <= 5) {
        m_Window->MemoAdd(line);
    } else {
        for (int32_t i = 1; i <= 5; ++i)
            m_Window->MemoSetLine(i - 1, m_Window->MemoLine(i));
        m_Window->MemoSetLine(5, line);
        index = 5;
    }
    m_Window->MemoSelectLine(index);
}

// --- Extents ---------------------------------------------------------------------------------------------

void TSimulatore2D::ExtendZBounds(double z)
{
    const auto f = static_cast<float>(z);
    m_Bounds.MinZ = std::min(m_Bounds.MinZ, f);
    m_Bounds.MaxZ = std::max(m_Bounds.MaxZ, f);
}

// Reads m_Last as the move's start, so callers extend the bounds before overwriting m_Last. A full
// turn adds the square of its larger radius, and another arc adds its extent by
// ExtendBoxBySegment. An empty box leaves the bounds unchanged.
void TSimulatore2D::ExtendBounds(const TAVertice3d& vertex)
{
    ExtendZBounds(vertex.EndPoint.Z);
    TABox box;
    if (vertex.Kind == 0) {
        box.AddPoint(XY(vertex.EndPoint));
    } else if (const TMachineArc arc = MachineArcOf(m_Last.EndPoint, vertex); arc.FullTurn) {
        const double r = std::max(arc.StartRadius, arc.EndRadius);
        box.AddPoint({arc.CentreX - r, arc.CentreY - r});
        box.AddPoint({arc.CentreX + r, arc.CentreY + r});
    } else {
        TAVertice v2 = TAVertice::CreateFull(vertex.Kind, XY(vertex.EndPoint), XY(vertex.Centre), 0);
        ExtendBoxBySegment(XY(m_Last.EndPoint), v2, box);
    }
    if (!box.Valid)
        return;
    m_Bounds.MinX = std::min(m_Bounds.MinX, static_cast<float>(box.MinX));
    m_Bounds.MinY = std::min(m_Bounds.MinY, static_cast<float>(box.MinY));
    m_Bounds.MaxX = std::max(m_Bounds.MaxX, static_cast<float>(box.MaxX));
    m_Bounds.MaxY = std::max(m_Bounds.MaxY, static_cast<float>(box.MaxY));
}

void TSimulatore2D::ResetBounds() { m_Bounds = TSimBounds{}; }

// The centre and size on each axis come from the float extents: MinX 0 and MaxX 10 give centre 5
// and size 10.
void TSimulatore2D::ComputeBoundsCentre()
{
    m_Bounds.CentreX = (m_Bounds.MinX + m_Bounds.MaxX) / 2.0f;
    m_Bounds.CentreY = (m_Bounds.MinY + m_Bounds.MaxY) / 2.0f;
    m_Bounds.CentreZ = (m_Bounds.MinZ + m_Bounds.MaxZ) / 2.0f;
    m_Bounds.SizeX = m_Bounds.MaxX - m_Bounds.MinX;
    m_Bounds.SizeY = m_Bounds.MaxY - m_Bounds.MinY;
    m_Bounds.SizeZ = m_Bounds.MaxZ - m_Bounds.MinZ;
    m_Bounds.Computed = true;
}

// Walks every vertex, setting m_Last as each arc's start point, then restores m_Last; MaxZ is
// raised to at least the operation's top Z.
void TSimulatore2D::ComputePathBounds()
{
    if (!m_Op)
        return;
    ResetBounds();
    const TAVertice3d saved = m_Last;
    for (int32_t ci = 0; ci < m_Op->ToolpathCount(); ++ci)
        for (const TAVertice3d& v : m_Op->Toolpath(ci).Vertices) {
            ExtendBounds(v);
            m_Last = v;
        }
    m_Last = saved;
    m_Bounds.MaxZ = std::max(m_Bounds.MaxZ, static_cast<float>(m_Op->ZTop()));
    ComputeBoundsCentre();
}
