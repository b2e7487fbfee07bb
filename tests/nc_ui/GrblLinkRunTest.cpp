// The link's runs on a recording port, driven turn by turn through the event
// loop, with time from a manual clock.

#include "tests/nc/grbl/GrblTestFakes.h"

#include "core/settings/Language.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <functional>

using namespace kbtest;

namespace {

// Builds a status report with a zero work position and zero feed and speed, e.g.
// StatusLine("Idle") gives "<Idle|WPos:0.000,0.000,0.000|FS:0,0>\r\n".
std::string StatusLine(const std::string& state) { return "<" + state + "|WPos:0.000,0.000,0.000|FS:0,0>\r\n"; }

} // namespace

// A run of three lines whose second line gets no answer from the port.
class GrblLinkRun : public ::testing::Test {
protected:
    GrblLinkRun()
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        // Whatever the port receives goes straight to the link's parser, so the test drives the
        // link by feeding replies in.
        Port.OnReceived = [this](std::string_view bytes) { Link.ParseReply(bytes); };
        // Connect runs before OnWrite is set, so the connect's own writes are not answered by the
        // hook below.
        Connect();
        Link.FileName = Dir.File("three.nc");
        // The program is always three lines, with Second in the middle; SetSecond rewrites it the
        // same way.
        WriteFileText(Link.FileName, "G1X1F100\n" + Second + "\nG1X3F100\n");
        Port.OnWrite = [this](const std::string& bytes) {
            if (bytes == "G1X1F100\n" || bytes == "G1X3F100\n" || (AnswerAll && bytes.ends_with('\n')))
                Link.ParseReply("ok\r\n");
        };
    }
    void SetSecond(const std::string& line)
    {
        Second = line;
        WriteFileText(Link.FileName, "G1X1F100\n" + Second + "\nG1X3F100\n");
    }
    // Runs step at every turn of the event loop while the run waits, until
    // it returns false.
    void EveryTurn(std::function<bool()> step)
    {
        // Bumping m_Chain makes every Turn still queued from an earlier chain stop at its next
        // call.
        m_Step = std::move(step);
        const int chain = ++m_Chain;
        // A zero-delay timer fires on the next turn of the event loop, so the step first runs only
        // once something spins the loop. Here that is StreamFile, while the run is in progress.
        QTimer::singleShot(0, &m_Context, [this, chain] { Turn(chain); });
    }
    // The whole program runs once the port answers every line, and the
    // machine reports Idle (the answer to a line given up on may be owed).
    void NextRunGoesThrough()
    {
        AnswerAll = true;
        Console.Lines.clear();
        EveryTurn([this] {
            // Idle reports each turn let the link settle an answer still owed from a line given up
            // on, as in the late-answer test, where two resting reports release a queued command.
            Link.ParseReply(StatusLine("Idle"));
            // The chain ends once the run is over.
            return Link.Running();
        });
        ASSERT_TRUE(Link.StreamFile(1));
        EXPECT_EQ(Link.SentCount, 3);
        // No "Run " message means the run ended without a stop.
        EXPECT_FALSE(Console.Holds("Run "));
        AnswerAll = false;
        // Ends the Idle-feeding chain so it cannot fire during a later test step.
        ++m_Chain;
    }

    ~GrblLinkRun() override
    {
        // The hook captures this and calls into Link, which is destroyed before Port because it is
        // declared later; clearing it first keeps teardown writes away from a dead link.
        Port.OnWrite = nullptr;
        SetLanguageIni(nullptr);
    }
    void Connect()
    {
        // An ASSERT in a void helper returns only from Connect; the test goes on with the failure
        // recorded.
        ASSERT_TRUE(ConnectOverRecordingLine(Port, Link));
    }

    TRecordingTransport Port;
    TMemoryConsole Console;
    TManualClock Clock;
    // Declared after the port, console and clock it takes, so they are built before it.
    TGRBLCnc Link{Port, Console, Clock};
    TTempDir Dir;
    std::string Second = "G1X2F100";
    bool AnswerAll = false;

private:
    // One step of the latest chain; an older chain ends.
    void Turn(int chain)
    {
        // The chain goes on only while it is the latest, a step is set, and the step returns true.
        if (chain == m_Chain && m_Step && m_Step())
            QTimer::singleShot(0, &m_Context, [this, chain] { Turn(chain); });
    }
    std::function<bool()> m_Step;
    int m_Chain = 0;
    // Context for the timers: if the fixture is destroyed, pending single shots are dropped with
    // it.
    QObject m_Context;
};

TEST_F(GrblLinkRun, AnUnansweredLineEndsTheRunAfterFiveRestingReports)
{
    struct TCase {
        std::string State;
        std::string Line;
        int Reports; // 5, and a dwell's time in polls
    };
    // In the dwell cases P is taken in seconds. "G4 P2" adds 2000 / PollMs reports to the five,
    // and "G4 P0.3" adds 2.
    const TCase cases[] = {
        {"Idle", "G1X2F100", 5},
        {"Check", "G1X2F100", 5},
        {"Idle", "G4 P2", 5 + 2000 / TGRBLCnc::PollMs},
        {"Idle", "G4 P0.3", 5 + 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.State + " " + c.Line);
        Console.Lines.clear();
        SetSecond(c.Line);
        int fed = 0;
        bool endedEarly = false;
        EveryTurn([&] {
            if (Link.SentCount < 2)
                return true;
            // Checked before the report is fed, so it flags a run that ended or gave up before the
            // last expected report.
            endedEarly = endedEarly || !Link.Running() || Console.Holds("no answer");
            Link.ParseReply(StatusLine(c.State));
            ++fed;
            // The cap of 100 ends the feeding if the run never gives up.
            return fed < 100;
        });
        ASSERT_TRUE(Link.StreamFile(1));
        EXPECT_FALSE(endedEarly);
        // fed equals Reports only if the run ended right after that report, since nothing more is
        // fed once StreamFile has returned.
        EXPECT_EQ(fed, c.Reports);
        EXPECT_EQ(Link.SentCount, 2);
        ASSERT_FALSE(Console.Lines.empty());
        EXPECT_EQ(Console.Lines.back(),
                  "Run stopped at line 2: no answer to \"" + c.Line + "\" while the machine reports " + c.State + ".");
        // The stop clears the count of unanswered lines.
        EXPECT_EQ(Link.Unanswered(), 0);
        // Each case must leave the link able to run the whole program again.
        NextRunGoesThrough();
    }
}

TEST_F(GrblLinkRun, RunAndHoldWaitWhileReportsComeSilenceEndsAfterTenSeconds)
{
    // Every fifth report is Idle, so resting reports never come five in a row and the
    // unanswered-line rule never fires.
    const char* states[] = {"Run", "Hold:0", "Hold:1", "Door:1", "Idle"};
    int fed = 0;
    EveryTurn([&] {
        if (Link.SentCount < 2)
            return true;
        // 100 reports over 25 s, with an Idle one now and then.
        Clock.Advance(TGRBLCnc::PollMs);
        Link.ParseReply(StatusLine(states[fed % 5]));
        if (++fed < 100)
            return true;
        Link.ParseReply("ok\r\n");
        return false;
    });
    ASSERT_TRUE(Link.StreamFile(1));
    EXPECT_EQ(fed, 100);
    EXPECT_EQ(Link.SentCount, 3);
    EXPECT_FALSE(Console.Holds("Run stopped"));

    // No report at all: the run ends at 10 s, not before.
    int turn = 0;
    bool runningAt9999 = false;
    EveryTurn([&] {
        if (Link.SentCount < 2)
            return true;
        if (++turn == 1) {
            // The first turn moves the clock to one millisecond short of the status timeout, with
            // no report fed.
            Clock.Advance(TGRBLCnc::StatusTimeoutMs - 1);
            return true;
        }
        // At that point the run must still be going with no stop message; the next millisecond
        // reaches the timeout.
        runningAt9999 = Link.Running() && !Console.Holds("Run stopped");
        Clock.Advance(1);
        return false;
    });
    ASSERT_TRUE(Link.StreamFile(1));
    EXPECT_TRUE(runningAt9999);
    EXPECT_EQ(Console.Lines.back(), "Run stopped at line 2: no status report from the machine for 10 s.");
    EXPECT_EQ(Link.Unanswered(), 0);
    NextRunGoesThrough();
}

TEST_F(GrblLinkRun, EveryStopSaysWhyAndWhereAndTheNextRunGoes)
{
    struct TCase {
        const char* Name;
        std::function<void(TGRBLCnc&)> Stop;
        std::string Message;
    };
    const TCase cases[] = {
        {"abort", [](TGRBLCnc& l) { l.RequestAbort(); }, "Run aborted after line 2 was sent."},
        {"reset", [](TGRBLCnc& l) { l.SoftReset(); }, "Run stopped: the machine was reset after line 2 was sent."},
        {"banner", [](TGRBLCnc& l) { l.ParseReply("\r\nGrbl 1.1h ['$' for help]\r\n"); },
         "Run stopped: the machine was reset after line 2 was sent."},
        {"port lost", [](TGRBLCnc& l) { l.PortLost("Input/output error"); },
         "Connection to the machine lost; the run stopped at line 2 (Input/output error)."},
        {"alarm", [](TGRBLCnc& l) { l.ParseReply("ALARM:1\r\n"); },
         "Run stopped: ALARM:1 (hard limit hit; the position is likely lost, home again) came during the run, after "
         "line 2 was sent."},
        {"error", [](TGRBLCnc& l) { l.ParseReply("error:20\r\n"); },
         "Run stopped at line 2: error:20 (unsupported or invalid g-code command)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Console.Lines.clear();
        EveryTurn([&] {
            if (Link.SentCount < 2)
                return true;
            c.Stop(Link);
            return false;
        });
        ASSERT_TRUE(Link.StreamFile(1));
        EXPECT_EQ(Link.SentCount, 2);
        std::vector<std::string> stops;
        // Only "Run " and "Connection " lines count as stop messages, so exactly one must appear.
        for (const std::string& line : Console.Lines)
            if (line.starts_with("Run ") || line.starts_with("Connection "))
                stops.push_back(line);
        EXPECT_EQ(stops, std::vector<std::string>{c.Message}) << "one message, why and where";
        EXPECT_EQ(Link.Unanswered(), 0);
        // Only the alarm case leaves the link locked.
        if (Link.Locked()) {
            // The alarm locked the machine: Send is refused at once, without
            // a wait for reports, until it is unlocked.
            Console.Lines.clear();
            QObject context;
            // Should StreamFile wait instead of refusing, this timer lets the timeout end the wait
            // rather than hang the test.
            QTimer::singleShot(0, &context, [this] { Clock.Advance(TGRBLCnc::StatusTimeoutMs); });
            EXPECT_FALSE(Link.StreamFile(1));
            EXPECT_EQ(Console.Lines, std::vector<std::string>{"Not sent: the machine is locked by an alarm. Unlock "
                                                              "it ($X), or reset it and then close and open the "
                                                              "port again."});
            // The unlock message clears the lock so the next run can go.
            Link.ParseReply("[MSG:Caution: Unlocked]\r\n");
        }
        // The port-lost and reset cases leave the link closed or stopped, so it is closed and
        // reconnected before the next run.
        if (!Link.PortOpen() || Link.Stopped()) {
            Link.PortClosed();
            Connect();
        }
        NextRunGoesThrough();
    }
}

TEST_F(GrblLinkRun, AStopBeforeTheFirstLineNamesWhatTheRunWaitedFor)
{
    struct TCase {
        const char* Name;
        std::function<void()> Stop;
        std::string Message;
    };
    const auto idle = [this] {
        // Feeds exactly the number of Idle reports the link allows a line to stay unanswered.
        for (int report = 0; report < TGRBLCnc::IdleReportsWithoutAnswer; ++report)
            Link.ParseReply(StatusLine("Idle"));
    };
    const TCase cases[] = {
        {"no answer", idle, "Run stopped before its first line: no answer to \"$G\" while the machine reports Idle."},
        {"no status", [this] { Clock.Advance(TGRBLCnc::StatusTimeoutMs); },
         "Run stopped before its first line: no status report from the machine for 10 s while waiting for the "
         "answer to \"$G\"."},
        {"abort", [this] { Link.RequestAbort(); }, "Run aborted before its first line was sent."},
        {"reset", [this] { Link.SoftReset(); },
         "Run stopped: the machine was reset before the run's first line was sent."},
        {"banner", [this] { Link.ParseReply("\r\nGrbl 1.1h ['$' for help]\r\n"); },
         "Run stopped: the machine was reset before the run's first line was sent."},
        {"port lost", [this] { Link.PortLost("Input/output error"); },
         "Connection to the machine lost; the run stopped before its first line (Input/output error)."},
        {"alarm", [this] { Link.ParseReply("ALARM:1\r\n"); },
         "Run stopped: ALARM:1 (hard limit hit; the position is likely lost, home again) came before the run's "
         "first line was sent."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The connect's "$G" is not answered yet: the run waits for it.
        Link.SendLine("$G");
        Console.Lines.clear();
        EveryTurn([&] {
            // The stop comes on the first turn, before any program line is sent.
            c.Stop();
            return false;
        });
        ASSERT_TRUE(Link.StreamFile(1));
        EXPECT_EQ(Link.SentCount, 0);
        EXPECT_TRUE(Console.Holds(c.Message)) << Console.Lines.back();
        EXPECT_FALSE(Console.Holds("line 0"));
        Link.PortClosed();
        // Every case reconnects, so the next case starts from a fresh connection.
        Connect();
    }
}

TEST_F(GrblLinkRun, ALateAnswerToALineGivenUpOnIsTakenAsItsOwn)
{
    EveryTurn([&] {
        if (Link.SentCount < 2)
            return true;
        Link.RequestAbort();
        return false;
    });
    ASSERT_TRUE(Link.StreamFile(1));
    EXPECT_EQ(Link.Unanswered(), 0);
    // Line 2's answer was on its way: a command sent later waits for it...
    Link.SendLine("$G");
    EXPECT_EQ(Port.Writes.back(), "G1X2F100\n");
    EXPECT_EQ(Link.Queued(), 1);
    Link.ParseReply("ok\r\n");
    EXPECT_EQ(Port.Writes.back(), "$G\n");
    // ... and gets its own answer.
    EXPECT_EQ(Link.Unanswered(), 1);
    Link.ParseReply("ok\r\n");
    EXPECT_EQ(Link.Unanswered(), 0);

    // An answer that never comes: two resting reports let the next run go.
    EveryTurn([&] {
        if (Link.SentCount < 2)
            return true;
        Link.RequestAbort();
        return false;
    });
    ASSERT_TRUE(Link.StreamFile(1));
    Link.SendLine("$G");
    Link.ParseReply(StatusLine("Idle"));
    EXPECT_EQ(Link.Queued(), 1);
    Link.ParseReply(StatusLine("Idle"));
    // The second Idle report gives up on the owed answer and sends the queued command.
    EXPECT_EQ(Link.Queued(), 0);
    EXPECT_EQ(Port.Writes.back(), "$G\n");
}
