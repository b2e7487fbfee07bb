#include "nc/grbl/GRBLCnc.h"

#include "core/settings/Language.h"
#include "nc/grbl/GRBLTransport.h"
#include "nc/grbl/MachineMarker.h"
#include "platform/RegularFile.h"

#include <QEventLoop>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

std::string GrblText(std::string_view key) { return ReadLangText("frmGRBL", key); }

// The program file, read from its start; raises when it cannot be opened.
// A name that is not a regular file is refused before the open, which
// would block on a named pipe.
std::ifstream OpenProgramFile(const std::string& fileName)
{
    if (const std::string refused = NotARegularFile(fileName); !refused.empty())
        throw std::runtime_error(refused);
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw std::runtime_error(LangFormat(GrblText(LangKeys::frmGRBL::FileNotOpened), {fileName}));
    return file;
}

// Sets a flag for the lifetime of a scope and tells of both changes.
class TRunScope {
public:
    TRunScope(bool& flag, const std::function<void(bool)>& told) : m_Flag(flag), m_Told(told)
    {
        m_Flag = true;
        if (m_Told)
            m_Told(true);
    }
    ~TRunScope()
    {
        m_Flag = false;
        if (m_Told)
            m_Told(false);
    }

private:
    bool& m_Flag;
    const std::function<void(bool)>& m_Told;
};

} // namespace

TGRBLCnc::TGRBLCnc(TGrblTransport& port, TGrblConsole& console, TGrblClock& clock)
    : m_Port(port), m_Console(console), m_Clock(clock)
{
}

TGRBLCnc::~TGRBLCnc() = default;

bool TGRBLCnc::Holding() const
{
    return m_Status.State.starts_with("Hold") || m_Status.State.starts_with("Door");
}

// --- the port ------------------------------------------------------------------

bool TGRBLCnc::Connect()
{
    m_PortOpen = true;
    m_Stopped = false;
    m_Lines.Clear();
    ForgetUnanswered();
    m_BannerSeen = false;
    m_Locked = false;
    m_Silent = false;
    m_LastStatusMs = m_Clock.NowMs();
    // GRBL empties its input on a reset: whatever follows the reset byte in
    // the same write may be lost, so the lines wait for the banner. A board
    // that resets as its port opens may boot later still: its banner sends
    // the lines again (OnBanner).
    Write(GrblSoftReset);
    const bool banner =
        WaitUntil([this] { return m_BannerSeen || !m_PortOpen; }, m_Clock.NowMs() + BannerWaitMs);
    if (!m_PortOpen)
        return false;
    if (!banner)
        m_Console.AppendLine(GrblText(LangKeys::frmGRBL::NoBanner));
    Queue("$10=2", true);
    Queue("$G", true);
    return true;
}

void TGRBLCnc::PortClosed()
{
    m_Stopped = true;
    m_PortOpen = false;
    ForgetUnanswered();
    m_Lines.Clear();
    Wake();
}

void TGRBLCnc::PortLost(const std::string& reason)
{
    if (m_Running && NoLineSent())
        EndRun(LangFormat(GrblText(LangKeys::frmGRBL::PortLostFirst), {reason}));
    else if (m_Running)
        EndRun(LangFormat(GrblText(LangKeys::frmGRBL::PortLostInRun), {std::to_string(m_LastSentFileLine), reason}));
    else if (m_PortOpen)
        m_Console.AppendLine(LangFormat(GrblText(LangKeys::frmGRBL::PortLost), {reason}));
    PortClosed();
}

// --- sending -------------------------------------------------------------------

void TGRBLCnc::Write(std::string_view bytes) { m_Port.Write(bytes); }

void TGRBLCnc::WriteLine(int fileLine, const std::string& text, bool connect)
{
    const std::string bytes = GrblLineBytes(text);
    m_Pending.push_back({fileLine, text, bytes.size(), GrblWritesSettings(text), connect});
    m_RestingReports = 0;
    Write(bytes);
}

void TGRBLCnc::Flush()
{
    if (m_TakingReply)
        return;
    while (!m_Outbox.empty() && m_OwedLines.empty()) {
        size_t inBuffer = 0;
        for (const TPendingLine& pending : m_Pending) {
            if (pending.WritesSettings)
                return;
            inBuffer += pending.Bytes;
        }
        const TQueuedLine queued = m_Outbox.front();
        // A line longer than the buffer still goes, alone.
        if (!m_Pending.empty() && inBuffer + GrblLineBytes(queued.Text).size() > RxBufferBytes)
            return;
        m_Outbox.pop_front();
        WriteLine(0, queued.Text, queued.Connect);
    }
}

void TGRBLCnc::Queue(std::string_view text, bool connect)
{
    m_Outbox.push_back({std::string(text), connect});
    Flush();
}

void TGRBLCnc::SendLine(std::string_view text) { Queue(text, false); }

void TGRBLCnc::SendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        SendLine(line);
}

void TGRBLCnc::SendRealtime(std::string_view command) { Write(command); }

void TGRBLCnc::Poll()
{
    SendRealtime(GrblStatusPoll);
    // In a run the run's own watch tells.
    if (m_Running || !m_PortOpen || m_Silent || m_Clock.NowMs() - m_LastStatusMs < StatusTimeoutMs)
        return;
    m_Silent = true;
    m_Console.AppendLine(LangFormat(GrblText(LangKeys::frmGRBL::NoStatusIdle), {std::to_string(StatusTimeoutMs / 1000)}));
    MachineChanged();
}

void TGRBLCnc::ForgetUnanswered()
{
    m_Pending.clear();
    m_Outbox.clear();
    m_RestingReports = 0;
    m_OwedLines.clear();
}

void TGRBLCnc::AbandonUnanswered()
{
    for (const TPendingLine& pending : m_Pending)
        m_OwedLines.push_back({pending.Text, false});
    m_OwedResting = 0;
    m_Pending.clear();
    m_RestingReports = 0;
}

void TGRBLCnc::GiveUpOwed()
{
    std::vector<TQueuedLine> again;
    for (const TOwedLine& owed : m_OwedLines)
        if (owed.Resend)
            again.push_back({owed.Text, true});
    m_OwedLines.clear();
    m_Outbox.insert(m_Outbox.begin(), again.begin(), again.end());
    Flush();
    SendNextProgramLine();
}

std::string TGRBLCnc::WaitedFor() const
{
    if (!m_Pending.empty())
        return m_Pending.front().Text;
    if (!m_OwedLines.empty())
        return m_OwedLines.front().Text;
    return m_Outbox.empty() ? std::string() : m_Outbox.front().Text;
}

void TGRBLCnc::SoftReset()
{
    if (m_Running && NoLineSent())
        EndRun(GrblText(LangKeys::frmGRBL::ResetFirst));
    else if (m_Running)
        EndRun(LangFormat(GrblText(LangKeys::frmGRBL::ResetInRun), {std::to_string(m_LastSentFileLine)}));
    m_Stopped = true;
    ForgetUnanswered();
    Write(GrblSoftReset);
    Wake();
}

void TGRBLCnc::RequestAbort()
{
    if (m_Running && NoLineSent())
        EndRun(GrblText(LangKeys::frmGRBL::AbortedFirst));
    else if (m_Running)
        EndRun(LangFormat(GrblText(LangKeys::frmGRBL::Aborted), {std::to_string(m_LastSentFileLine)}));
    m_AbortRequested = true;
    // The operator's commands go with the run; the machine's setup stays.
    std::erase_if(m_Outbox, [](const TQueuedLine& queued) { return !queued.Connect; });
    AbandonUnanswered();
    Wake();
}

void TGRBLCnc::SelectWcs(int index)
{
    if (index < 0 || index > 5)
        return;
    if (m_PortOpen)
        SendLines(GrblSelectWcsLines(index));
    else
        SetWcs(index);
}

void TGRBLCnc::SetWcs(int index)
{
    WcsIndex = index;
    m_WcsKnown = true;
    MachineChanged();
}

void TGRBLCnc::MachineChanged()
{
    if (OnMachineChanged)
        OnMachineChanged();
}

void TGRBLCnc::SendMacro(std::string_view macro)
{
    if (m_PortOpen)
        SendLines(GrblMacroLines(macro));
}

// --- receiving -----------------------------------------------------------------

void TGRBLCnc::ParseReply(std::string_view chunk)
{
    // Every answer of the piece is matched before anything goes out: the
    // piece was read before the lines its answers make room for were
    // written, so none of it answers them. A second "ok" behind the first
    // then finds no line waiting instead of releasing the next one.
    bool answered = false;
    {
        const bool outer = std::exchange(m_TakingReply, true);
        for (const std::string& line : m_Lines.Feed(chunk))
            answered = OnLine(line) || answered;
        m_TakingReply = outer;
    }
    if (m_TakingReply)
        return;
    Flush();
    // Mid-run the answer has sent the next line itself: no waiter needs to
    // look.
    if (!SendNextProgramLine() && answered)
        Wake();
}

bool TGRBLCnc::OnLine(const std::string& line)
{
    switch (ClassifyGrblReply(line)) {
    case EGrblReply::Ok:
        OnAnswer(line, false);
        return true;
    case EGrblReply::Error:
        OnAnswer(line, true);
        Wake();
        return true;
    case EGrblReply::Alarm:
        m_Console.AppendLine(GrblExplainReply(line));
        if (m_Running && NoLineSent())
            EndRun(LangFormat(GrblText(LangKeys::frmGRBL::AlarmFirst), {GrblExplainReply(line)}));
        else if (m_Running)
            EndRun(LangFormat(GrblText(LangKeys::frmGRBL::AlarmInRun),
                              {GrblExplainReply(line), std::to_string(m_LastSentFileLine)}));
        // An alarm stops the controller: it answers nothing more until reset
        // or unlocked.
        AbandonUnanswered();
        m_Locked = true;
        MachineChanged();
        break;
    case EGrblReply::Status:
        OnStatus(line);
        break;
    case EGrblReply::Banner:
        OnBanner(line);
        break;
    case EGrblReply::Other:
        OnOther(line);
        break;
    }
    Wake();
    return false;
}

void TGRBLCnc::OnBanner(const std::string& line)
{
    // The controller was reset: it has forgotten every line not answered,
    // and the operator's queued commands go with them. The connect's lines
    // it may have dropped go again, after those an earlier banner dropped
    // (see the promises).
    std::deque<TOwedLine> dropped;
    for (const TOwedLine& owed : m_OwedLines)
        if (owed.Resend)
            dropped.push_back(owed);
    for (const TPendingLine& pending : m_Pending)
        if (pending.Connect)
            dropped.push_back({pending.Text, true});
    m_OwedLines = std::move(dropped);
    m_OwedResting = 0;
    m_Pending.clear();
    std::erase_if(m_Outbox, [](const TQueuedLine& queued) { return !queued.Connect; });
    m_RestingReports = 0;
    m_CheckMode = false;
    m_Locked = false; // until its message or report says otherwise
    m_BannerSeen = true;
    m_Console.AppendLine(line);
    if (m_Running && NoLineSent())
        EndRun(GrblText(LangKeys::frmGRBL::ResetFirst));
    else if (m_Running)
        EndRun(LangFormat(GrblText(LangKeys::frmGRBL::ResetInRun), {std::to_string(m_LastSentFileLine)}));
    MachineChanged();
    Flush();
}

void TGRBLCnc::OnOther(const std::string& line)
{
    const bool lockedBefore = m_Locked;
    if (line == "[MSG:Enabled]")
        m_CheckMode = true;
    else if (line == "[MSG:Disabled]")
        m_CheckMode = false;
    // GRBL 1.1 brackets its messages with "MSG:", 0.9 without.
    else if (line.find("'$X' to unlock]") != std::string::npos)
        m_Locked = true;
    else if (line.find("Caution: Unlocked]") != std::string::npos)
        m_Locked = false;
    m_Console.AppendLine(line);
    if (line.starts_with("[GC:")) {
        if (const std::optional<int> wcs = GrblWcsWord(line)) {
            WcsIndex = *wcs;
            m_WcsKnown = true;
        }
        MachineChanged();
    } else if (line.starts_with("[MSG:") || m_Locked != lockedBefore) {
        MachineChanged();
    }
}

void TGRBLCnc::OnStatus(const std::string& line)
{
    const std::string before = m_Status.State;
    const bool checkBefore = m_CheckMode;
    const bool lockedBefore = m_Locked;
    const bool silentBefore = m_Silent;
    m_Status = ParseGrblStatus(line);
    StatusItems = m_Status.Items;
    if (VerboseStatus)
        m_Console.AppendLine(line);
    m_LastStatusMs = m_Clock.NowMs();
    m_Silent = false;
    ++m_StatusReports;
    const std::string& state = m_Status.State;
    const bool resting = state == "Idle" || state == "Check" || state.starts_with("Alarm");
    m_Locked = state.starts_with("Alarm");
    m_RestingReports = resting && !m_Pending.empty() ? m_RestingReports + 1 : 0;
    if (!m_OwedLines.empty()) {
        m_OwedResting = resting ? m_OwedResting + 1 : 0;
        if (m_OwedResting >= OwedRestingReports)
            GiveUpOwed(); // a resting machine has answered all it will
    }
    // Outside a run a command the machine will not answer is given up too,
    // so that the commands after it go.
    if (!m_Running && !m_Pending.empty() && m_RestingReports >= RestingReportsAllowed()) {
        m_Console.AppendLine(
            LangFormat(GrblText(LangKeys::frmGRBL::NoAnswerCommand), {m_Pending.front().Text, state}));
        AbandonUnanswered();
    }
    if (state == "Check")
        m_CheckMode = true;
    else if (resting || state == "Run" || state.starts_with("Hold"))
        m_CheckMode = false;
    if (state != before || m_CheckMode != checkBefore || m_Locked != lockedBefore || m_Silent != silentBefore)
        MachineChanged();
}

void TGRBLCnc::OnAnswer(const std::string& line, bool error)
{
    if (!m_OwedLines.empty()) {
        // The late answer to a line given up on, or that a reset did not
        // drop after all: older than any pending one.
        m_OwedLines.pop_front();
        if (error)
            m_Console.AppendLine(GrblExplainReply(line));
        return;
    }
    if (m_Pending.empty()) {
        // No line waits for it: it makes no room, and sends nothing.
        m_Console.AppendLine(LangFormat(GrblText(LangKeys::frmGRBL::Unasked), {GrblExplainReply(line)}));
        return;
    }
    const TPendingLine answered = std::move(m_Pending.front());
    m_Pending.pop_front();
    m_RestingReports = 0;
    const int fileLine = answered.FileLine;
    if (error) {
        if (fileLine == 0 || !m_Running)
            m_Console.AppendLine(GrblExplainReply(line));
        else if (m_CheckMode)
            m_Console.AppendLine(
                LangFormat(GrblText(LangKeys::frmGRBL::CheckError), {std::to_string(fileLine), GrblExplainReply(line)}));
        else
            EndRun(LangFormat(GrblText(LangKeys::frmGRBL::RunStopped), {std::to_string(fileLine), GrblExplainReply(line)}));
    }
    if (!error)
        if (const std::optional<int> wcs = GrblWcsWord(answered.Text))
            SetWcs(*wcs);
}

void TGRBLCnc::EndRun(const std::string& message)
{
    if (m_EndRun)
        return;
    m_EndRun = true;
    m_Console.AppendLine(message);
    Wake();
}

std::optional<TGrblStatusDisplay> TGRBLCnc::StatusDisplay()
{
    const std::optional<std::array<double, 3>> position = m_Status.Position();
    if (!position)
        return std::nullopt;
    if (TrackPosition) {
        PosX = float((*position)[0]);
        PosY = float((*position)[1]);
        PosZ = float((*position)[2]);
        if (TMachineMarker* marker = MachineMarker())
            marker->MoveMarker(PosX, PosY, PosZ);
    }
    return TGrblStatusDisplay{m_Status.State, m_Status.Axis};
}

// --- waiting -------------------------------------------------------------------

void TGRBLCnc::WaitOnce(int64_t timeoutMs)
{
    QEventLoop loop;
    std::unique_ptr<TGrblTimer> timer;
    if (timeoutMs >= 0) {
        timer = m_Clock.MakeTimer();
        timer->OnTimeout = [&loop] { loop.quit(); };
        timer->Start(int(std::min<int64_t>(timeoutMs, std::numeric_limits<int>::max())), false);
    }
    m_Waits.push_back(&loop);
    loop.exec();
    m_Waits.pop_back();
}

bool TGRBLCnc::WaitUntil(const std::function<bool()>& done, int64_t deadlineMs)
{
    for (;;) {
        if (done())
            return true;
        const int64_t left = deadlineMs < 0 ? -1 : deadlineMs - m_Clock.NowMs();
        if (deadlineMs >= 0 && left <= 0)
            return false;
        WaitOnce(left);
    }
}

void TGRBLCnc::Wake()
{
    for (QEventLoop* loop : m_Waits)
        loop->quit();
}

bool TGRBLCnc::Interrupted() const { return m_Stopped || m_AbortRequested || m_EndRun || !m_PortOpen; }

bool TGRBLCnc::Stalled()
{
    const int64_t silentMs = m_Clock.NowMs() - m_LastStatusMs;
    const std::string at = std::to_string(m_LastSentFileLine);
    if (silentMs >= StatusTimeoutMs) {
        const std::string seconds = std::to_string(StatusTimeoutMs / 1000);
        if (NoLineSent())
            EndRun(LangFormat(GrblText(LangKeys::frmGRBL::NoStatusFirst), {seconds, WaitedFor()}));
        else
            EndRun(LangFormat(GrblText(LangKeys::frmGRBL::NoStatus), {at, seconds}));
        m_Silent = true;
        AbandonUnanswered();
        MachineChanged();
        return true;
    }
    if (m_Pending.empty() || m_RestingReports < RestingReportsAllowed())
        return false;
    const std::string& line = m_Pending.front().Text;
    if (NoLineSent())
        EndRun(LangFormat(GrblText(LangKeys::frmGRBL::NoAnswerFirst), {line, m_Status.State}));
    else
        EndRun(LangFormat(GrblText(LangKeys::frmGRBL::NoAnswer), {at, line, m_Status.State}));
    AbandonUnanswered();
    return true;
}

int TGRBLCnc::RestingReportsAllowed() const
{
    // A dwell keeps the controller resting before its "ok": that much longer.
    double dwell = 0;
    for (const TPendingLine& pending : m_Pending)
        dwell += GrblDwellSeconds(pending.Text);
    return IdleReportsWithoutAnswer + int(std::ceil(std::min(dwell, 1e6) * 1000 / PollMs));
}

bool TGRBLCnc::WaitInRun(const std::function<bool()>& done)
{
    for (;;) {
        if (done())
            return true;
        if (Interrupted() || Stalled())
            return false;
        WaitOnce(std::max<int64_t>(1, m_LastStatusMs + StatusTimeoutMs - m_Clock.NowMs()));
    }
}

// --- the program ---------------------------------------------------------------

void TGRBLCnc::TrimConsole()
{
    if (m_Console.LineCount() > ConsoleMaxLines)
        m_Console.DeleteFirstLines(ConsoleTrimLines);
}

bool TGRBLCnc::SendNextProgramLine()
{
    if (m_TakingReply || !m_File || m_FileDone || !m_Pending.empty() || !m_Outbox.empty() || !m_OwedLines.empty() ||
        Interrupted())
        return false;
    std::string line;
    if (!std::getline(*m_File, line)) {
        m_FileDone = true; // the end, or a read error: the pass ends quietly
        Wake();
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    CurrentLine = line;
    m_LastSentFileLine = ++m_FileLine;
    WriteLine(m_FileLine, line);
    ++SentCount;
    m_Console.AppendLine(line);
    if (OnRowDisplay)
        OnRowDisplay(std::to_string(SentCount) + TotalSuffix);
    TrimConsole();
    return true;
}

std::string_view TGRBLCnc::RunRefusal() const
{
    if (m_Running)
        return LangKeys::frmGRBL::NotSentRunning;
    if (!m_PortOpen)
        return LangKeys::frmGRBL::NotSentPortClosed;
    // After a reset the link stays stopped until the port opens again.
    if (m_Stopped)
        return LangKeys::frmGRBL::NotSentReset;
    if (m_Locked)
        return LangKeys::frmGRBL::Locked;
    return {};
}

bool TGRBLCnc::StreamFile(int passes)
{
    if (const std::string_view refusal = RunRefusal(); !refusal.empty()) {
        m_Console.AppendLine(GrblText(refusal));
        return false;
    }
    TRunScope running(m_Running, OnRunChanged);
    SentCount = 0;
    m_AbortRequested = false;
    m_EndRun = false;
    m_LastSentFileLine = 0;
    m_LastStatusMs = m_Clock.NowMs();
    m_RestingReports = 0;
    struct TFileScope {
        TGRBLCnc& Link;
        ~TFileScope() { Link.m_File = nullptr; }
    } fileScope{*this};
    for (; passes > 0 && !Interrupted(); --passes) {
        std::ifstream file = OpenProgramFile(FileName);
        m_File = &file;
        m_FileLine = 0;
        m_FileDone = false;
        // The first line goes once earlier commands are answered; each answer
        // sends the next one itself.
        const bool passDone = WaitInRun([&] {
            SendNextProgramLine();
            return m_FileDone;
        });
        m_File = nullptr;
        if (!passDone)
            break;
    }
    // The last line's answer, so that its error is reported with the run.
    WaitInRun([&] { return m_Pending.empty(); });
    return true;
}

int32_t TGRBLCnc::CountFileLines()
{
    std::ifstream file = OpenProgramFile(FileName);
    int32_t count = 0;
    std::string line;
    while (!m_Stopped && std::getline(file, line))
        ++count;
    TotalSuffix = " / " + std::to_string(count);
    return count;
}
