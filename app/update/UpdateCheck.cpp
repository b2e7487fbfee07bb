/*
 * Runs the web update check behind a small progress window, decides whether an automatic check is
 * worth trying, and starts a downloaded installer. RunWebUpdate clears the startup arm flag and,
 * for automatic checks, tests the network. It then sets up a TmxWebUpdate from TUpdateSetup, binds
 * each of its events to the window through Wire, and blocks in CheckForUpdate. The network test
 * asks Qt's network information first and otherwise parses the IPv4 and IPv6 route tables named by
 * the probe, then the interface list. g_Armed is shared by PickStartupUpdateCheck,
 * UpdateCheckArmed, SetUpdateCheckArmed and RunWebUpdate.
 */
#include "app/update/UpdateCheck.h"

#include "app/update/WebUpdate.h"
#include "core/model/UserNotifier.h"
#include "core/settings/Language.h"
#include "platform/IniFile.h"

#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <random>
#include <sstream>

// Used by UpdateURLFromSettings when the settings give no UpdateURL.
const char* const DefaultUpdateURL = "https://kestrabel.orvento.example/update/kbel3.html";

namespace {

// Set by PickStartupUpdateCheck or SetUpdateCheckArmed. Cleared at the start of every
// RunWebUpdate.
bool g_Armed = false;

// Latin-1 conversion maps each byte to one character, so bytes above 127 become U+0080 to U+00FF.
QString Ansi(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The window's picture: a globe with an arrow coming down out of it, on a
// transparent ground, 126 x 88.
QPixmap UpdatePicture()
{
    QPixmap picture(126, 88);
    // Filling with transparent first keeps the area outside the globe and the arrow see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF globe(38, 6, 56, 56);
    painter.setPen(QPen(QColor(40, 90, 160), 2));
    painter.setBrush(QColor(200, 225, 250));
    painter.drawEllipse(globe);
    painter.setBrush(Qt::NoBrush);
    // Shrinking the 56-wide globe by 16 on each side gives a 24-wide ellipse for the meridian.
    painter.drawEllipse(globe.adjusted(16, 0, -16, 0));
    painter.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    painter.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
    QPainterPath arrow;
    arrow.moveTo(86, 40);
    arrow.lineTo(98, 40);
    arrow.lineTo(98, 62);
    arrow.lineTo(108, 62);
    arrow.lineTo(92, 82);
    arrow.lineTo(76, 62);
    arrow.lineTo(86, 62);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(20, 100, 30), 1.5));
    painter.setBrush(QColor(60, 170, 70));
    painter.drawPath(arrow);
    return picture;
}

// The progress window: four labels over a picture, a progress bar shown
// while the installer comes, and Cancel.
class TFrmWebUpdate final : public QDialog {
public:
    // The Cancel handler keeps a reference to update, so update must outlive the window.
    // RunWebUpdate declares update first, which destroys it after the window.
    TFrmWebUpdate(QWidget* parent, TmxWebUpdate& update) : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmWebUpdate"));
        setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        setFixedSize(290, 132);
        move(350, 300);
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("imgUpdate"));
        picture->setGeometry(148, 3, 126, 88);
        picture->setPixmap(UpdatePicture());
        for (int i = 0; i < 4; ++i) {
            m_Labels[i] = new QLabel(this);
            m_Labels[i]->setObjectName(QStringLiteral("lblInfo%1").arg(i + 1));
            m_Labels[i]->setGeometry(16, 12 + 16 * i, 260, 16);
        }
        m_Progress = new QProgressBar(this);
        m_Progress->setObjectName(QStringLiteral("pbrDownload"));
        m_Progress->setGeometry(16, 88, 180, 17);
        // Hidden until the user agrees to an update in OnUpdateAvailable.
        m_Progress->hide();
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        cancel->setGeometry(204, 84, 72, 24);
        connect(cancel, &QPushButton::clicked, this, [&update] { update.Cancel(); });
    }
    QLabel& Label(int i) const { return *m_Labels[i]; }
    QProgressBar& Progress() const { return *m_Progress; }

private:
    QLabel* m_Labels[4] = {};
    QProgressBar* m_Progress = nullptr;
};

// Every handler captures the window or update by reference. They are valid only while
// CheckForUpdate runs inside RunWebUpdate, where both live.
void Wire(TmxWebUpdate& update, TFrmWebUpdate& window, const TUpdateSetup& setup)
{
    using namespace LangKeys::String;
    update.OnBeforeGetInfo = [&window] {
        window.setWindowTitle(Ansi(LangText(UpdateCaption)));
        window.Label(0).setText(Ansi(LangText(UpdateProduct)));
        window.Label(1).setText(Ansi(LangText(UpdateInstalled)));
        window.Label(2).setText(Ansi(LangText(UpdatePageVersion)));
    };
    update.OnAfterGetInfo = [&window, &update] {
        window.setWindowTitle(Ansi(LangText(UpdateInfoCaption)));
        window.Label(0).setText(Ansi(LangText(UpdateProduct) + " " + update.Values().ProductName));
        window.Label(1).setText(Ansi(LangText(UpdateInstalled) + " " + update.ProductInfo.Version));
        window.Label(2).setText(Ansi(LangText(UpdatePageVersion) + " " + update.Values().Version));
    };
    // hold is captured by value, so the handler does not read setup when it runs.
    const int hold = setup.NoUpdateHoldMs;
    update.OnNoUpdateFound = [&window, &update, hold] {
        window.Label(3).setText(Ansi(update.Values().ProductName + " " + LangText(UpdateNone)));
        // A local event loop waits hold milliseconds so the "no update" line stays readable while
        // the window keeps painting.
        QEventLoop loop;
        QTimer::singleShot(hold, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The question ends with the warning that the drawing goes: the program
    // ends once the installer runs.
    update.OnUpdateAvailable = [&window](const std::string&, bool& canUpdate, const std::string& newVersion) {
        const std::string text = LangFormat(LangText(UpdateAvailable), {newVersion}) + "\r\n" +
                                 LangText(UpdateQuestion) + "\r\n" + LangText(ClearDrawing);
        // canUpdate is an out parameter. Only a Yes answer sets it, and only then is the progress
        // bar shown.
        canUpdate = UserNotifier().AskYesNo(text, std::string()) == EUserAnswer::Yes;
        if (canUpdate)
            window.Progress().show();
    };
    update.OnGetClientFileName = [](const std::string& path) {
        UserNotifier().ShowMessage(EMessageKind::Information, LangFormat(LangText(UpdateSaveTo) + " %s", {path}),
                                   std::string());
    };
    update.OnBeforeDownload = [&window](const std::string& path) {
        const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        window.setWindowTitle(Ansi(LangFormat(LangText(UpdateDownloading) + " %s", {name})));
    };
    update.OnDownload = [&window](qint64 total, qint64 received) {
        // A total of 0 or less means an unknown size, and the bar is left as it is. The counts are
        // clamped because QProgressBar takes int; received never exceeds total.
        if (total > 0) {
            window.Progress().setMaximum(int(std::min<qint64>(total, INT32_MAX)));
            window.Progress().setValue(int(std::min<qint64>(received, total)));
        }
    };
    update.OnDownloadError = [&window] {
        UserNotifier().ShowMessage(EMessageKind::Error, LangText(UpdateFailed), std::string());
        window.Progress().hide();
    };
    update.OnAfterDownload = [&window](const std::string&) {
        UserNotifier().ShowMessage(EMessageKind::Information, LangText(UpdateDone), std::string());
        window.Progress().hide();
    };
    update.OnCannotExecute = [] {
        UserNotifier().ShowMessage(EMessageKind::Error, LangText(UpdateCannotRun), std::string());
    };
    // Without a RunFile from the setup, RunInstaller starts the file. Terminate is taken as given,
    // empty or not.
    update.RunFile = setup.RunFile;
    if (!update.RunFile)
        update.RunFile = RunInstaller;
    update.Terminate = setup.Terminate;
}

} // namespace

std::string UpdateURLFromSettings(const std::string& settingsFileName)
{
    // An empty file name, an empty UpdateURL value or any std::exception while reading keeps the
    // default.
    if (!settingsFileName.empty()) {
        try {
            const TIniFile ini(settingsFileName);
            const std::string url = ini.ReadString("Default", "UpdateURL", "");
            if (!url.empty())
                return url;
        } catch (const std::exception&) {
            // An unreadable settings file leaves the default.
        }
    }
    return DefaultUpdateURL;
}

bool RunInstaller(const std::string& path, const std::string& parameters)
{
    const QString file = QString::fromStdString(path);
    const QString words = QString::fromStdString(parameters).trimmed();
    // Without parameters the file is opened through its desktop association.
    if (words.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    QFile installer(file);
    if (!installer.exists())
        return false;
    // Adds execute permission before starting the file with its split parameters. The
    // setPermissions result is not checked, and a missing file returns false.
    installer.setPermissions(installer.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return QProcess::startDetached(file, QProcess::splitCommand(words));
}

namespace {

constexpr unsigned RouteUp = 0x0001;     // RTF_UP
constexpr unsigned RouteReject = 0x0200; // RTF_REJECT: an "unreachable" route

// digits 0 accepts any length. At most 16 hexadecimal digits fit the 64-bit value, and the whole
// text must parse: "0003" gives 3, "12G" fails.
bool HexField(const std::string& text, size_t digits, unsigned long long& value)
{
    if (text.empty() || (digits != 0 && text.size() != digits) || text.size() > 16)
        return false;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, 16);
    return error == std::errc() && at == end;
}

// Excludes the loopback device by name. Flags 0003 pass; 0201 fail because the reject bit is set.
bool UsableRoute(const std::string& device, unsigned long long flags)
{
    return device != "lo" && (flags & RouteUp) != 0 && (flags & RouteReject) == 0;
}

// "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", numbers in
// hexadecimal; the header line of these names reads as no route.
bool HasIpv4DefaultRoute(const std::string& table)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, destination, gateway, flags, refCount, use, metric, mask;
        // Lines with fewer than eight fields are skipped.
        if (!(fields >> device >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        // Starts dest and netmask at non-zero values so a failed parse cannot look like a default
        // route. The header's "Destination" fails because it is not 8 digits long. A line such as
        // "eth0 00000000 ... 0003 ... 00000000" gives destination 0, mask 0 and flags 3, so it
        // counts.
        unsigned long long dest = 1, bits = 0, netmask = 1;
        if (HexField(destination, 8, dest) && HexField(mask, 8, netmask) && HexField(flags, 0, bits) &&
            dest == 0 && netmask == 0 && UsableRoute(device, bits))
            return true;
    }
    return false;
}

// "destination prefix source prefix next-hop metric refcount use flags
// device", addresses as 32 hexadecimal digits, no header.
bool HasIpv6DefaultRoute(const std::string& table)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, device;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >>
              flags >> device))
            continue;
        unsigned long long length = 1, bits = 0;
        // A default route has a destination of 32 zeros and prefix length "00". Its flags must be
        // exactly 8 hexadecimal digits.
        if (destination == std::string(32, '0') && HexField(prefix, 2, length) && length == 0 &&
            HexField(flags, 8, bits) && UsableRoute(device, bits))
            return true;
    }
    return false;
}

std::string ReadSystemText(const std::string& fileName)
{
    // The kernel's tables report a size of 0: read to the end.
    QFile file(QString::fromStdString(fileName));
    // An unreadable file gives an empty string, which both parsers read as no route.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

std::vector<TNetInterface> SystemInterfaces()
{
    std::vector<TNetInterface> list;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        // Up requires the interface to be both up and running.
        list.push_back({i.name().toStdString(),
                        flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning),
                        flags.testFlag(QNetworkInterface::IsLoopBack)});
    }
    return list;
}

} // namespace

bool SystemConnectionConfigured(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                const std::vector<TNetInterface>& interfaces)
{
    // Any usable default route is enough; otherwise any up, non-loopback interface counts. Empty
    // tables and an empty list give false.
    if (HasIpv4DefaultRoute(ipv4Routes) || HasIpv6DefaultRoute(ipv6Routes))
        return true;
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [](const TNetInterface& i) { return i.Up && !i.Loopback; });
}

bool NetworkMayBeReachable(const TNetworkProbe& probe)
{
    // Qt is asked only when probe.AskQt is set, loading the default backend if none is loaded yet.
    // Disconnected returns false and any other known state returns true; Unknown, or no backend,
    // falls through to the system check.
    if (probe.AskQt && (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend())) {
        if (const QNetworkInformation* info = QNetworkInformation::instance()) {
            const auto state = info->reachability();
            if (state == QNetworkInformation::Reachability::Disconnected)
                return false;
            if (state != QNetworkInformation::Reachability::Unknown)
                return true;
        }
    }
    // A probe.Interfaces hook replaces the system's interface enumeration.
    return SystemConnectionConfigured(ReadSystemText(probe.Ipv4RouteFile), ReadSystemText(probe.Ipv6RouteFile),
                                      probe.Interfaces ? probe.Interfaces() : SystemInterfaces());
}

void PickStartupUpdateCheck(const std::function<int()>& random0to19)
{
    // An injected draw decides directly: 5 arms the check, any other value disarms it.
    if (random0to19) {
        g_Armed = random0to19() == 5;
        return;
    }
    // The engine is seeded from the clock. A draw of 5 out of 0 to 19 arms the check, one chance
    // in twenty.
    std::mt19937 engine(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    g_Armed = std::uniform_int_distribution<int>(0, 19)(engine) == 5;
}

bool UpdateCheckArmed()
{
    return g_Armed;
}

void SetUpdateCheckArmed(bool armed)
{
    g_Armed = armed;
}

bool RunWebUpdate(QWidget* parent, bool automatic, const TUpdateSetup& setup)
{
    // Disarmed on every call, even when the network test below returns early.
    g_Armed = false;
    // Only automatic checks test the network, and setup.Connected replaces the probe when it is
    // set.
    if (automatic && !(setup.Connected ? setup.Connected() : NetworkMayBeReachable(setup.Probe)))
        return false;
    TmxWebUpdate update;
    update.ProductInfo.URL = setup.URL;
    update.ProductInfo.Version = setup.InstalledVersion;
    update.TargetFolder = setup.TargetFolder;
    update.TimeoutMs = setup.TimeoutMs;
    TFrmWebUpdate window(parent, update);
    Wire(update, window, setup);
    window.show();
    // Blocks until the check and any download end. The window closes before the result is
    // returned.
    const bool started = update.CheckForUpdate();
    window.close();
    return started;
}
