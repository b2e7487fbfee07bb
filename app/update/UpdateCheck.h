#pragma once
// The update check as the program runs it: the progress window
// (TFrmWebUpdate) wired to a TmxWebUpdate, the automatic check armed on
// about one start in twenty, and RunWebUpdate for the Help menu (manual)
// and the tool window's showing (automatic).
//
// The page's address is the compiled default unless the settings file's
// key "UpdateURL" names another. In automatic mode nothing happens without
// a configured connection (Connected false, or the system probe finds no
// default route and no interface up but loopback); every run disarms the
// automatic check.

#include <functional>
#include <string>
#include <vector>

class QWidget;

// The compiled default of the update-information page.
extern const char* const DefaultUpdateURL;

// One network interface as the system lists it: Up when it is both up and
// running.
struct TNetInterface {
    std::string Name;
    bool Up = false;
    bool Loopback = false;
};

// Where the system is asked whether a connection is configured. The
// defaults are the running system's: Qt's network information when one of
// its backends loads and knows the state, else the kernel's route tables
// and the interfaces. Tests give their own files and interfaces.
struct TNetworkProbe {
    std::string Ipv4RouteFile = "/proc/net/route";
    std::string Ipv6RouteFile = "/proc/net/ipv6_route";
    // Empty: the interfaces QNetworkInterface lists.
    std::function<std::vector<TNetInterface>()> Interfaces;
    // False: the route files and interfaces only, as on a machine without
    // any of Qt's network-information backends.
    bool AskQt = true;
};

struct TUpdateSetup {
    std::string URL = DefaultUpdateURL;
    std::string InstalledVersion;
    std::string TargetFolder; // empty: the temporary folder
    int TimeoutMs = 30000;
    // How long "806" stays before the window closes.
    int NoUpdateHoldMs = 2000;
    // Whether a connection may be there; empty: NetworkMayBeReachable(Probe).
    std::function<bool()> Connected;
    TNetworkProbe Probe;
    // Starts the downloaded file with the page's run parameters; empty:
    // RunInstaller.
    std::function<bool(const std::string& path, const std::string& parameters)> RunFile;
    // Ends the program after a started update (the main window's close).
    std::function<void()> Terminate;
};

// The address of the settings file's "UpdateURL", else the default.
std::string UpdateURLFromSettings(const std::string& settingsFileName);

// Starts the downloaded installer. Without parameters the desktop opens
// the file as it opens any file of its kind; with parameters the file is
// made executable for its owner and run as a program with them, split as a
// shell splits words (quotes keep spaces). False when nothing started.
bool RunInstaller(const std::string& path, const std::string& parameters);

// Whether the system has a connection configured, from the texts of the
// kernel's route tables (/proc/net/route, /proc/net/ipv6_route) and the
// interface list: a default route (IPv4 destination and mask 00000000, or
// IPv6 ::/0) that is up, not a reject route and not through the loopback
// interface, or an interface up and running other than loopback. Lines
// that do not read as routes (a damaged or missing table) give no route.
bool SystemConnectionConfigured(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                const std::vector<TNetInterface>& interfaces);

// False when Qt's network information says disconnected; when no backend
// loads or the state is unknown, what SystemConnectionConfigured says of
// the probe's files and interfaces.
bool NetworkMayBeReachable(const TNetworkProbe& probe = {});

// Arms the automatic check of this run when random0to19() gives 5; the
// default source is seeded from the clock.
void PickStartupUpdateCheck(const std::function<int()>& random0to19 = {});
bool UpdateCheckArmed();
void SetUpdateCheckArmed(bool armed);

// Runs the check with its progress window (owner parent); true when an
// update was started. Disarms the automatic check in every case.
bool RunWebUpdate(QWidget* parent, bool automatic, const TUpdateSetup& setup);
