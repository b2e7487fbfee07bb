/*
 * Tests the update check from its small helpers up to a whole run. The helpers covered are version
 * comparison, reading the META values of an update page, the address and file-name checks, and
 * deciding from the kernel's route tables and the interface list whether a connection is
 * configured. The UpdateCheck fixture then drives RunWebUpdate against a loopback HTTP server. A
 * recording notifier answers its questions, and hooks replace the installer start and program
 * exit, so each run can be checked by what was requested, saved, shown, started and ended. The
 * language file and the armed flag are process-wide, so the fixture sets them up and resets them
 * around every test.
 */
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateInfo.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "tests/app/update/LoopbackServer.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kbtest::UpdatePage;

// Versions are compared part by part as numbers, with missing parts read as zero. "3.1" against
// "3.1.5" compares 0 with 5, so the page is newer. "2.9.9" against "10.0" is newer because 2 < 10
// as numbers, not as text. An empty installed version loses to "1", and a page part that is not a
// number ("3.x") never counts as newer.
TEST(UpdateVersions, ComparePartByPartWithMissingPartsAsZero)
{
    const struct {
        const char* Installed;
        const char* Page;
        bool Newer;
    } cases[] = {
        {"3.0.0.120", "3.0.0.121", true}, {"3.0.1.0", "3.0.0.999", false}, {"3.1", "3.1.5", true},
        {"3.0", "3.x", false},            {"3.1.0", "3.1", false},         {"3.0.0", "3.0.0", false},
        {"2.9.9", "10.0", true},          {"", "1", true},                 {"3.0.0.121", "3.0.0.120", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.Installed, c.Page), c.Newer) << c.Installed << " / " << c.Page;
}

TEST(UpdatePage, ReadsUpperCaseMetaNamesAndTheLaterDuplicate)
{
    // Lines may end in CRLF, LF or a lone CR: the qvProduct line ends in CR alone and the next tag
    // is still read. Tag and attribute words match in any letter case, but the value name does
    // not, so "qvversion" leaves Version at 3.1.0.5. Of two tags with the same name, the later one
    // is kept.
    const TUpdatePageValues values = ParseUpdatePage(SplitPageLines(
        "<META NAME=\"qvVersion\" CONTENT=\"3.1.0.5\">\r\n"
        "<meta name=\"qvProduct\" content=\"lower\">\n"
        "<META NAME=\"qvProduct\" content=\"Kestrabel 3\">\r"
        "<META NAME=\"qvDownload\" CONTENT=\"first\">\n"
        "<META NAME=\"qvDownload\" CONTENT=\"second\">\n"
        "<META NAME=\"qvversion\" CONTENT=\"9.9\">\n"
        "<META NAME=\"qvRunParameters\" CONTENT=\"unclosed\n"
        "<META NAME=\"qvAuthor\">\n"));
    EXPECT_EQ(values.Version, "3.1.0.5");
    EXPECT_EQ(values.ProductName, "Kestrabel 3");
    EXPECT_EQ(values.Download, "second");
    // A CONTENT value whose quote is never closed gives an empty value, not the rest of the line.
    EXPECT_EQ(values.RunParameters, "");
    EXPECT_EQ(values.Author, "");
}

TEST(UpdatePage, AddressesAndClientNames)
{
    EXPECT_EQ(CheckedUpdateAddress("example.org/u.html"), "https://example.org/u.html");
    EXPECT_EQ(CheckedUpdateAddress("https://example.org/u.html"), "https://example.org/u.html");
    EXPECT_EQ(CheckedUpdateAddress("http://127.0.0.1:8080/u"), "http://127.0.0.1:8080/u");
    EXPECT_EQ(CheckedUpdateAddress("http://localhost/u"), "http://localhost/u");
    EXPECT_EQ(CheckedUpdateAddress("http://[::1]/u"), "http://[::1]/u");
    // Refused addresses come back as an empty string: http to another host, other schemes, an
    // empty address, and a scheme with no host.
    for (const char* refused : {"http://example.org/u", "ftp://example.org/u", "file:///etc/passwd", "", "https://"})
        EXPECT_EQ(CheckedUpdateAddress(refused), "") << refused;

    // Only the last path component is kept, with either slash as separator. A name that is empty,
    // ".", "..", ends in a separator, or whose last part is "..", is emptied.
    const std::pair<const char*, const char*> names[] = {
        {"../x", "x"}, {"a\\b\\setup.exe", "setup.exe"}, {"setup.bin", "setup.bin"},
        {"", ""},      {".", ""},                         {"..", ""},
        {"dir/", ""},  {"/etc/..", ""},
    };
    for (const auto& [given, kept] : names)
        EXPECT_EQ(SafeClientFileName(given), kept) << given;
}

namespace system_connection_test {

// The kernel's route tables as the system writes them: a header line and
// one IPv4 route per line; IPv6 routes without a header.
const std::string Ipv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Builds one line of the IPv4 table in the kernel's column order. Destination, flags and mask are
// hex fields; the gateway and counters are fixed.
std::string Ipv4Route(const char* device, const char* destination, const char* flags, const char* mask)
{
    return std::string(device) + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}
// Builds one line of the IPv6 table in the kernel's column order: destination, prefix length,
// source and its prefix, next hop, metric, reference count, use count, flags and device.
std::string Ipv6Route(const std::string& destination, const char* prefix, const char* flags, const char* device)
{
    return destination + " " + prefix + " " + std::string(32, '0') + " 00 " + std::string(31, '0') +
           "1 00000400 00000002 00000000 " + flags + "     " + device + "\n";
}

} // namespace system_connection_test

using system_connection_test::Ipv4Header;
using system_connection_test::Ipv4Route;
using system_connection_test::Ipv6Route;

// A connection counts as configured when either table holds a default route that the case names
// call usable, or some interface other than loopback is up. Lo is up in every list, so loopback
// alone never counts.
TEST(SystemConnection, ADefaultRouteOrAnInterfaceUpOtherThanLoopback)
{
    const std::string zero(32, '0');
    const std::string v4Default = Ipv4Header + Ipv4Route("eth0", "00000000", "0003", "00000000");
    // The non-zero mask makes this a route to a local network, not a default route.
    const std::string v4Local = Ipv4Header + Ipv4Route("eth0", "000200C0", "0001", "00FFFFFF");
    // An all-zero destination with prefix length 00 is ::/0, the IPv6 default.
    const std::string v6Default = Ipv6Route(zero, "00", "00000003", "eth0");
    // The kernel's own "unreachable" ::/0 through lo, there on every machine.
    const std::string v6Unreachable = Ipv6Route(zero, "00", "00200200", "lo");
    const std::vector<TNetInterface> none;
    const std::vector<TNetInterface> loOnly{{"lo", true, true}};
    const std::vector<TNetInterface> ethUp{{"lo", true, true}, {"eth0", true, false}};
    const std::vector<TNetInterface> ethDown{{"lo", true, true}, {"eth0", false, false}};
    const struct {
        const char* Name;
        std::string V4, V6;
        std::vector<TNetInterface> Interfaces;
        // Damaged lines are skipped without failing the whole table, and garbage never hides an
        // interface that is up. The last case shows the header is not required: a first line that
        // parses as a route is used.
        bool Configured;
    } cases[] = {
        {"IPv4 default route only", v4Default, "", loOnly, true},
        {"IPv6 default route only", Ipv4Header, v6Default + v6Unreachable, none, true},
        {"interface up only", Ipv4Header, v6Unreachable, ethUp, true},
        {"loopback only", Ipv4Header, v6Unreachable, loOnly, false},
        {"an interface that is down", v4Local, v6Unreachable, ethDown, false},
        {"nothing", "", "", none, false},
        {"a local network route is no default route", v4Local, "", loOnly, false},
        {"a default route that is not up", Ipv4Header + Ipv4Route("eth0", "00000000", "0002", "00000000"), "",
         loOnly, false},
        {"a default route through lo", Ipv4Header + Ipv4Route("lo", "00000000", "0001", "00000000"),
         Ipv6Route(zero, "00", "00000001", "lo"), loOnly, false},
        {"a reject route", Ipv4Header + Ipv4Route("eth0", "00000000", "0201", "00000000"),
         Ipv6Route(zero, "00", "00000201", "eth0"), loOnly, false},
        {"damaged tables", Ipv4Header + "eth0\t00000000\t0\n\x01\xff garbage\neth0 zz 0 0003 0 0 0 00000000\n",
         zero + " 00 cut\n" + zero + " 0x " + zero + " 00 " + zero + " 0 0 0 00000003 eth0\n", loOnly, false},
        {"damaged tables, an interface up", "\xff\xfe", std::string(5000, 'x'), ethUp, true},
        {"the header alone is no route", Ipv4Header, "", none, false},
        {"a table without its header", Ipv4Route("eth0", "00000000", "0003", "00000000"), "", none, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemConnectionConfigured(c.V4, c.V6, c.Interfaces), c.Configured) << c.Name;
}

// The probe reads the tables from its files; a missing one gives no route.
TEST(SystemConnection, TheProbeReadsItsFilesAndItsInterfaces)
{
    kbtest::TTempDir dir;
    kbtest::WriteFileText(dir.File("route"), Ipv4Header + Ipv4Route("wlan0", "00000000", "0003", "00000000"));
    kbtest::WriteFileText(dir.File("ipv6_route"), "");
    int asked = 0;
    // With AskQt off, the interface list comes only from the Interfaces callback.
    TNetworkProbe probe;
    probe.AskQt = false;
    probe.Ipv4RouteFile = dir.File("route");
    probe.Ipv6RouteFile = dir.File("ipv6_route");
    probe.Interfaces = [&asked] {
        ++asked;
        return std::vector<TNetInterface>{{"lo", true, true}};
    };
    // The default route through wlan0 in the route file makes the network reachable.
    EXPECT_TRUE(NetworkMayBeReachable(probe));
    probe.Ipv4RouteFile = dir.File("missing");
    // A route file that cannot be read gives no route, and lo alone is not enough.
    EXPECT_FALSE(NetworkMayBeReachable(probe));
    // The callback ran on both calls, including the first, where a route already sufficed.
    EXPECT_EQ(asked, 2);
}

struct UpdateCheck : ::testing::Test {
    // Loads the English language file first, because every expected message text is looked up
    // through LangText. The setup points at the loopback page, saves into the temporary folder,
    // and claims a connection. RunFile records each start and its parameters and returns RunWorks;
    // Terminate only counts calls.
    UpdateCheck()
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        Setup.InstalledVersion = "3.0.0.120";
        Setup.URL = Server.Url("/page");
        Setup.TargetFolder = Dir.Path().string();
        Setup.NoUpdateHoldMs = 0;
        Setup.TimeoutMs = 5000;
        Setup.Connected = [] { return true; };
        Setup.RunFile = [this](const std::string& path, const std::string& parameters) {
            Started.push_back(path);
            Parameters.push_back(parameters);
            return RunWorks;
        };
        Setup.Terminate = [this] { ++Terminated; };
    }
    ~UpdateCheck() override
    {
        // Clears the process-wide language and armed state, so no test leaks them into the next.
        SetLanguageIni(nullptr);
        SetUpdateCheckArmed(false);
    }
    // The texts of the plain messages (questions left out), in order.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& m : Notifier.Messages())
            if (!m.Question)
                texts.push_back(m.Text);
        return texts;
    }
    static std::string Text(std::string_view key) { return LangText(key); }
    // A manual check (automatic false) with no parent window.
    bool Run() { return RunWebUpdate(nullptr, false, Setup); }

    kbtest::TTempDir Dir;
    kbtest::TLoopbackServer Server;
    kbtest::TRecordingNotifier Notifier;
    TUpdateSetup Setup;
    std::vector<std::string> Started;
    std::vector<std::string> Parameters;
    bool RunWorks = true;
    int Terminated = 0;
};

TEST_F(UpdateCheck, NewerVersionIsDownloadedUnderItsBaseNameStartedThenTheProgramEnds)
{
    const QByteArray installer(5000, 'i');
    // The page's client name "../x" is cut to "x" before saving.
    Server.Page("/page", UpdatePage("3.0.0.121", Server.Url("/setup"), "../x"));
    Server.Page("/setup", installer, "application/octet-stream");
    Notifier.QueueAnswer(EUserAnswer::Yes);
    // The progress window, still up when the installer starts, shows its
    // picture.
    QSize picture;
    // Replaces the fixture's hook to look at the progress window while it is still open, since the
    // installer starts before it closes.
    Setup.RunFile = [this, &picture](const std::string& path, const std::string&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmWebUpdate"))
                if (auto* image = w->findChild<QLabel*>(QStringLiteral("imgUpdate")))
                    picture = image->pixmap().size();
        Started.push_back(path);
        return RunWorks;
    };
    EXPECT_TRUE(Run());
    EXPECT_EQ(picture, QSize(126, 88));
    ASSERT_EQ(Started.size(), 1u);
    const std::filesystem::path saved(Started[0]);
    EXPECT_EQ(saved.filename(), "x");
    // The installer is saved in a folder of its own, one level below the target folder.
    EXPECT_NE(saved.parent_path(), Dir.Path()); // a private folder of its own
    EXPECT_EQ(saved.parent_path().parent_path(), Dir.Path());
    QFile file(QString::fromStdString(Started[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), installer);
    EXPECT_EQ(Terminated, 1);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    // First the save location with the full saved path, then the done message; questions are
    // filtered out by Shown.
    EXPECT_EQ(shown[0], LangFormat(Text(LangKeys::String::UpdateSaveTo) + " %s", {Started[0]}));
    EXPECT_EQ(shown[1], Text(LangKeys::String::UpdateDone));
    // Requests accumulate on the server, so this proves nothing besides the page and the installer
    // was fetched.
    EXPECT_EQ(Server.Requests(), (std::vector<std::string>{"/page", "/setup"}));
}

// The page's run parameters reach the installer; a page without them starts
// it with none.
TEST_F(UpdateCheck, TheInstallerGetsThePagesRunParameters)
{
    Server.Page("/setup", QByteArray(100, 'i'), "application/octet-stream");
    for (const std::string& given : {std::string("/S /D=/opt/k3 --quiet"), std::string()}) {
        Server.Page("/page", UpdatePage("3.0.0.121", Server.Url("/setup"), "setup.bin", "Kestrabel 3", given));
        Notifier.QueueAnswer(EUserAnswer::Yes);
        // Cleared on each pass so each run leaves exactly one entry. An empty parameter string
        // reaches the hook as an empty string.
        Parameters.clear();
        EXPECT_TRUE(Run()) << given;
        EXPECT_EQ(Parameters, std::vector<std::string>{given});
    }
}

// The installer runs as a program with the words of the parameters; the
// script writes what it got into a file beside it.
TEST(UpdateInstaller, RunsTheFileWithTheParametersSplitAsWords)
{
    kbtest::TTempDir dir;
    const std::string script = (dir.Path() / "setup.sh").string();
    const std::string out = (dir.Path() / "args.txt").string();
    // The script writes to a .part file and renames it, so the wait below never reads a
    // half-written result.
    kbtest::WriteFileText(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" + out + ".part\"\nmv \"" +
                                      out + ".part\" \"" + out + "\"\n");
    ASSERT_TRUE(RunInstaller(script, "/S --dir \"/opt/k 3\""));
    // Polls for the output, since the script may still be running when RunInstaller returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(out); }, 20000));
    // Double quotes group words and are removed: "/opt/k 3" arrives as one argument.
    EXPECT_EQ(kbtest::ReadFileText(out), "[/S]\n[--dir]\n[/opt/k 3]\n");
    // A file that does not exist cannot be started, and RunInstaller reports false.
    EXPECT_FALSE(RunInstaller((dir.Path() / "missing").string(), "/S"));
}

TEST_F(UpdateCheck, NothingNewerAndNoAnswerLeaveEverythingAsItWas)
{
    for (const char* version : {"3.0.1.0", "3.0.0.999"}) {
        // Installed 3.0.1.0 against a page of 3.0.0.999: not newer.
        Setup.InstalledVersion = "3.0.1.0";
        Server.Page("/page", UpdatePage(version, Server.Url("/setup")));
        EXPECT_FALSE(Run()) << version;
    }
    // A non-numeric page part is never newer, so no question is asked.
    Setup.InstalledVersion = "3.0";
    Server.Page("/page", UpdatePage("3.x", Server.Url("/setup")));
    EXPECT_FALSE(Run());
    EXPECT_TRUE(Notifier.Messages().empty());

    Setup.InstalledVersion = "3.1";
    Server.Page("/page", UpdatePage("3.1.5", Server.Url("/setup")));
    Notifier.QueueAnswer(EUserAnswer::No);
    // Answering No ends the run before the download: /setup is never requested, nothing starts and
    // the program keeps running.
    EXPECT_FALSE(Run());
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_TRUE(Notifier.Messages()[0].Question);
    // The question quotes the page's version.
    EXPECT_NE(Notifier.Messages()[0].Text.find("3.1.5"), std::string::npos);
    EXPECT_EQ(std::count(Server.Requests().begin(), Server.Requests().end(), "/setup"), 0);
    EXPECT_TRUE(Started.empty());
    EXPECT_EQ(Terminated, 0);
}

TEST_F(UpdateCheck, FailuresShowOnlyTheDownloadError)
{
    const std::string failed = Text(LangKeys::String::UpdateFailed);
    const struct {
        const char* What;
        QByteArray Page;
        QByteArray Installer; // raw answer of /setup
    } cases[] = {
        {"no page", {}, {}},
        {"no product", UpdatePage("3.1", Server.Url("/setup"), "x", ""), {}},
        {"short transfer", UpdatePage("3.1", Server.Url("/setup")),
         "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly a few bytes"},
        {"no length", UpdatePage("3.1", Server.Url("/setup")),
         "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\nbytes without a declared length"},
        {"refused name", UpdatePage("3.1", Server.Url("/setup"), ".."), {}},
        {"plain http elsewhere", UpdatePage("3.1", "http://example.org/setup"), {}},
    };
    // Each case gets a fresh server, and the page's links are rewritten from the fixture's server
    // to this one, so /setup resolves here.
    for (const auto& c : cases) {
        kbtest::TLoopbackServer server;
        Setup.URL = server.Url("/page");
        if (!c.Page.isEmpty())
            server.Page("/page", QByteArray(c.Page).replace(QByteArray::fromStdString(Server.Url("")),
                                                              QByteArray::fromStdString(server.Url(""))));
        if (!c.Installer.isEmpty())
            server.Raw("/setup", c.Installer);
        // Cleared per case so Shown holds only this run's messages, with one Yes queued for its
        // question.
        Notifier.Clear();
        Notifier.QueueAnswer(EUserAnswer::Yes);
        EXPECT_FALSE(Run()) << c.What;
        const std::vector<std::string> shown = Shown();
        ASSERT_FALSE(shown.empty()) << c.What;
        EXPECT_EQ(shown.back(), failed) << c.What;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), Text(LangKeys::String::UpdateDone)), 0) << c.What;
    }
    // Even a truncated or unlengthed download leaves no regular file anywhere under the target
    // folder.
    EXPECT_TRUE(Started.empty());
    EXPECT_EQ(Terminated, 0);
    // Nothing half-written stays behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(UpdateCheck, AnInstallerThatDoesNotStartKeepsTheProgram)
{
    Server.Page("/page", UpdatePage("3.1", Server.Url("/setup")));
    Server.Page("/setup", "installer");
    RunWorks = false;
    Notifier.QueueAnswer(EUserAnswer::Yes);
    // A failed start returns false and does not end the program; the last plain message says the
    // installer cannot run.
    EXPECT_FALSE(Run());
    EXPECT_EQ(Started.size(), 1u);
    EXPECT_EQ(Terminated, 0);
    EXPECT_EQ(Shown().back(), Text(LangKeys::String::UpdateCannotRun));
}

TEST_F(UpdateCheck, RedirectionsAreFollowedAtMostFiveTimes)
{
    Server.Page("/page", "<META NAME=\"qvRedirection\" CONTENT=\"" + QByteArray::fromStdString(Server.Url("/next")) +
                             "\">\r\n");
    Server.Page("/next", UpdatePage("3.0.0.120", Server.Url("/setup")));
    // A qvRedirection tag is followed; /next offers the installed version, so the run ends
    // quietly.
    EXPECT_FALSE(Run());
    EXPECT_EQ(Server.Requests(), (std::vector<std::string>{"/page", "/next"}));
    EXPECT_TRUE(Shown().empty());

    Server.Page("/page", "<META NAME=\"qvRedirection\" CONTENT=\"" + QByteArray::fromStdString(Server.Url("/page")) +
                             "\">\r\n");
    EXPECT_FALSE(Run());
    // Requests accumulate across both runs. One /page came from the first run; the self-redirect
    // then asks once, plus five follow-ups, before giving up.
    EXPECT_EQ(std::count(Server.Requests().begin(), Server.Requests().end(), "/page"), 1 + 1 + 5);
    EXPECT_EQ(Shown(), std::vector<std::string>{Text(LangKeys::String::UpdateFailed)});
}

TEST_F(UpdateCheck, AutomaticModeIsSilentWithoutAConnectionAndEveryRunDisarms)
{
    // Which values of the callback arm the check is decided inside PickStartupUpdateCheck; here
    // one value arms it and the other leaves it unarmed.
    PickStartupUpdateCheck([] { return 5; });
    EXPECT_TRUE(UpdateCheckArmed());
    Setup.Connected = [] { return false; };
    // An automatic run without a connection requests nothing, says nothing, and still disarms.
    EXPECT_FALSE(RunWebUpdate(nullptr, true, Setup));
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_TRUE(Notifier.Messages().empty());
    EXPECT_FALSE(UpdateCheckArmed());

    PickStartupUpdateCheck([] { return 4; });
    EXPECT_FALSE(UpdateCheckArmed());
    SetUpdateCheckArmed(true);
    Server.Page("/page", UpdatePage("3.0.0.120", Server.Url("/setup")));
    // A manual run disarms as well.
    EXPECT_FALSE(Run());
    EXPECT_EQ(Server.Requests().size(), 1u);
    EXPECT_FALSE(UpdateCheckArmed());
}

TEST_F(UpdateCheck, TheSettingsFileMayNameAnotherAddress)
{
    // An empty path or a missing file gives the default address; an UpdateURL key under [Default]
    // replaces it.
    EXPECT_EQ(UpdateURLFromSettings(""), DefaultUpdateURL);
    EXPECT_EQ(UpdateURLFromSettings(Dir.File("missing.ini")), DefaultUpdateURL);
    kbtest::WriteFileText(Dir.File("kestrabel.ini"), "[Default]\r\nUpdateURL=" + Server.Url("/page") + "\r\n");
    EXPECT_EQ(UpdateURLFromSettings(Dir.File("kestrabel.ini")), Server.Url("/page"));
}

} // namespace
