// Streaming a program to the fake GRBL (tools/fakegrbl) in check mode, at
// the pace of a 115200 baud line: the machine link against a bare client
// that keeps one line in flight and does nothing else, in alternating pairs
// on the same fake. Both poll the status every 250 ms, as the window does,
// and each round lasts over 10 s at the line's pace, so that the link's own
// rules (no status report for 10 s ends a run) act as they do for the
// operator. Prints, per round, lines per second with wall and CPU time and
// the median turnaround (from the end of an answer's write by the fake to
// the arrival of the next line there), and per pair the link's share of the
// bare client's rate; then the median share with its spread (the goal is
// 95 % or more), the median turnarounds, and the lines the fake received
// lost or twice.
//
//   bench_GrblStream [seconds] [pairs]      (defaults 10 and 7)
//
// seconds: the least time a round takes at the pace of the serial line; the
// rounds on a loaded machine take longer. A run of the defaults takes three
// to four minutes.

#include "bench/CpuClock.h"
#include "nc/grbl/GRBLCnc.h"
#include "nc/grbl/SerialPortTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr double Baud = 115200;
constexpr auto PollPeriod = std::chrono::milliseconds(TGRBLCnc::PollMs);

class TNullConsole final : public TGrblConsole {
public:
    void AppendLine(const std::string&) override { ++m_Lines; }
    int LineCount() const override { return m_Lines; }
    void DeleteFirstLines(int count) override { m_Lines -= count; }

private:
    int m_Lines = 0;
};

std::vector<std::string> ProgramLines(int count, int round)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("G1X" + std::to_string(i % 97) + "." + std::to_string((i + round) % 10) + "Y" +
                        std::to_string((i * 7) % 50) + "F2000");
    return lines;
}

// Lines enough to last seconds on the serial line: each line and its "ok"
// (ten bits a byte), as the fake paces its answers.
int LinesForSeconds(double seconds)
{
    double total = 0;
    for (const std::string& line : ProgramLines(100, 0))
        total += double(line.size() + 1 + 4) * 10 / Baud;
    return std::max(10, int(std::ceil(seconds / (total / 100))));
}

// The lines the fake logged as received, from line index from on.
std::vector<std::string> Received(const std::string& log, size_t from)
{
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("IN "))
            lines.push_back(line.substr(3));
    return from < lines.size() ? std::vector<std::string>(lines.begin() + long(from), lines.end())
                               : std::vector<std::string>();
}

size_t ReceivedCount(const std::string& log) { return Received(log, 0).size(); }

// Lost and repeated lines of what arrived against what was meant.
std::pair<int, int> Compare(const std::vector<std::string>& sent, const std::vector<std::string>& received)
{
    size_t r = 0;
    int lost = 0, repeated = 0;
    for (const std::string& line : sent) {
        size_t at = r;
        while (at < received.size() && received[at] != line)
            ++at;
        if (at == received.size()) {
            ++lost;
            continue;
        }
        repeated += int(at - r);
        r = at + 1;
    }
    repeated += int(received.size() - r);
    return {lost, repeated};
}

double CpuSeconds()
{
    return kbbench::ProcessCpuMs() / 1e3;
}

struct TRound {
    double Rate = 0; // lines per second, 0 when the round failed
    double Wall = 0;
    double Cpu = 0;
    double TurnaroundMs = 0; // median
};

// The turnarounds the fake wrote, in microseconds, from line index from on.
std::vector<double> Turnarounds(const std::string& file, size_t from)
{
    std::vector<double> values;
    std::ifstream in(file);
    size_t index = 0;
    for (double us = 0; in >> us; ++index)
        if (index >= from)
            values.push_back(us);
    return values;
}

// Times fn (which streams count lines and says whether all went).
template <class F> TRound Timed(int count, F fn)
{
    const double cpu = CpuSeconds();
    const auto start = TClock::now();
    const bool done = fn();
    TRound round;
    round.Wall = std::chrono::duration<double>(TClock::now() - start).count();
    round.Cpu = CpuSeconds() - cpu;
    round.Rate = done && round.Wall > 0 ? count / round.Wall : 0;
    return round;
}

// One line in flight, nothing else: write, read up to "ok", write the next;
// "?" every poll period, its report skipped.
bool BareClient(const std::string& device, const std::vector<std::string>& lines)
{
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    std::string pending;
    auto nextPoll = TClock::now();
    bool ok = true;
    for (size_t i = 0; i < lines.size() && ok; ++i) {
        const std::string bytes = lines[i] + "\n";
        ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        for (bool answered = false; ok && !answered;) {
            if (TClock::now() >= nextPoll) {
                ok = write(fd, "?", 1) == 1;
                nextPoll += PollPeriod;
            }
            const int waitMs = int(std::chrono::ceil<std::chrono::milliseconds>(nextPoll - TClock::now()).count());
            pollfd in{fd, POLLIN, 0};
            if (poll(&in, 1, std::max(0, waitMs)) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                ok = false;
                break;
            }
            pending.append(buffer, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string reply = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (reply.starts_with("ok") || reply.starts_with("error"))
                    answered = true;
            }
        }
    }
    close(fd);
    return ok;
}

// The link as the window drives it: connect, check mode, then the program
// (timed), with the window's status poll.
TRound Link(const std::string& device, const std::string& file, int count)
{
    TSerialPortTransport port;
    TNullConsole console;
    TGRBLCnc link(port, console);
    port.OnReceived = [&](std::string_view bytes) { link.ParseReply(bytes); };
    if (!port.Open(device, int(Baud)).empty() || !link.Connect())
        return {};
    const std::unique_ptr<TGrblTimer> poll = SystemGrblClock().MakeTimer();
    poll->OnTimeout = [&] { link.Poll(); };
    poll->Start(TGRBLCnc::PollMs, true);
    // The connect's reset ended check mode.
    link.SendLine("$C");
    while (link.Unanswered() > 0 || link.Queued() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!link.CheckMode())
        return {};
    link.FileName = file;
    const TRound round = Timed(count, [&] { return link.StreamFile(1) && link.SentCount == count; });
    const bool answered = link.Unanswered() == 0;
    port.Close();
    return answered ? round : TRound{};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRound(const char* who, const TRound& r)
{
    std::printf("  %-12s %7.1f lines/s  (wall %5.2f s, CPU %5.2f s), turnaround %.3f ms\n", who, r.Rate, r.Wall,
                r.Cpu, r.TurnaroundMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const int count = LinesForSeconds(seconds);
    QTemporaryDir dir;
    const std::string log = QDir(dir.path()).filePath(QStringLiteral("fakegrbl.log")).toStdString();
    const std::string file = QDir(dir.path()).filePath(QStringLiteral("p.nc")).toStdString();
    const std::string turnarounds = QDir(dir.path()).filePath(QStringLiteral("turnaround.txt")).toStdString();
    QProcess fake;
    // The fake answers at the pace of a 115200 baud line, as a controller on
    // a serial port does.
    fake.start(QStringLiteral(KB_FAKEGRBL),
               {QStringLiteral("--log"), QString::fromStdString(log), QStringLiteral("--baud"), QStringLiteral("115200"),
                QStringLiteral("--turnaround"), QString::fromStdString(turnarounds)});
    if (!fake.waitForStarted(5000) || !fake.waitForReadyRead(5000)) {
        std::fprintf(stderr, "fakegrbl did not start\n");
        return 1;
    }
    const std::string device = fake.readLine().trimmed().toStdString();

    // Check mode: the fake answers every line at once, as GRBL does there.
    if (!BareClient(device, {"$C"})) {
        std::fprintf(stderr, "no answer from %s\n", device.c_str());
        return 1;
    }

    std::printf("%d lines a round (%.0f s at the line's pace), %d pairs, both polling every %d ms\n", count, seconds,
                pairs, TGRBLCnc::PollMs);
    std::vector<double> shares, bareTurnarounds, linkTurnarounds;
    int lost = 0, repeated = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        const std::vector<std::string> lines = ProgramLines(count, pair);
        {
            std::ofstream out(file, std::ios::binary);
            for (const std::string& line : lines)
                out << line << '\n';
        }
        const auto bareRound = [&] {
            const size_t from = ReceivedCount(log);
            const size_t turnaroundsFrom = Turnarounds(turnarounds, 0).size();
            TRound r = Timed(count, [&] { return BareClient(device, lines); });
            r.TurnaroundMs = Median(Turnarounds(turnarounds, turnaroundsFrom)) / 1000;
            const auto [l, rep] = Compare(lines, Received(log, from));
            lost += l;
            repeated += rep;
            return r;
        };
        const auto linkRound = [&] {
            const size_t from = ReceivedCount(log);
            const size_t turnaroundsFrom = Turnarounds(turnarounds, 0).size();
            TRound r = Link(device, file, count);
            r.TurnaroundMs = Median(Turnarounds(turnarounds, turnaroundsFrom)) / 1000;
            // The link's connect and "$C" go ahead of the program.
            std::vector<std::string> received = Received(log, from);
            received.erase(received.begin(), received.begin() + std::min<long>(3, long(received.size())));
            const auto [l, rep] = Compare(lines, received);
            lost += l;
            repeated += rep;
            return r;
        };
        // The order alternates, so that a drift of the machine's load falls
        // on both alike.
        TRound bare, linked;
        if (pair % 2 == 0) {
            bare = bareRound();
            linked = linkRound();
        } else {
            linked = linkRound();
            bare = bareRound();
        }
        const double share = bare.Rate > 0 ? 100 * linked.Rate / bare.Rate : 0;
        shares.push_back(share);
        bareTurnarounds.push_back(bare.TurnaroundMs);
        linkTurnarounds.push_back(linked.TurnaroundMs);
        std::printf("pair %d: link %.1f %% of the bare client\n", pair + 1, share);
        PrintRound("bare client", bare);
        PrintRound("link", linked);
        std::fflush(stdout);
    }
    const double median = Median(shares);
    const auto [low, high] = std::minmax_element(shares.begin(), shares.end());
    std::printf("turnaround per line (median of the rounds): bare client %.3f ms, link %.3f ms\n",
                Median(bareTurnarounds), Median(linkTurnarounds));
    std::printf("link's share of the bare client's rate: median %.1f %%, pairs from %.1f %% to %.1f %% "
                "(goal 95 %%); %d lines lost, %d repeated\n",
                median, *low, *high, lost, repeated);
    fake.terminate();
    fake.waitForFinished(3000);
    return median >= 95 && lost == 0 && repeated == 0 ? 0 : 2;
}
