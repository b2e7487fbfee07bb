/*
 * Builds the Settings action and the help drop-down button on the toolbar and runs the commands
 * behind them. Each action is wired to a member handler through GuardedCall, so a click always
 * reaches one of the Click methods below. Help, tutorial and web site open an address through the
 * desktop; only help and the web site report a failure. The about box is owned here and reused.
 * The update check gets its setup fresh on every click, so Connected and NetworkProbe must be set
 * before the menu is used.
 */
#include "app/mainwin/HelpCommands.h"

#include "app/mainwin/ImageLists.h"
#include "app/mainwin/frmAbout.h"
#include "app/toolwin/SettingsPages.h"
#include "cad/program/EventGuard.h"
#include "core/model/UserNotifier.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// The action is parented, so Qt deletes it along with its parent. The object name lets other code
// find it by name, and SetImage also tags it with its list and index.
QAction* Item(QObject* parent, const char* name, const char* caption, int image)
{
    auto* action = new QAction(QString::fromLatin1(caption), parent);
    action->setObjectName(QString::fromLatin1(name));
    SetImage(*action, TImageList::File, image);
    return action;
}

// Opens address through the desktop; false when nothing opened it.
bool OpenAddress(const std::string& address)
{
    const QString text = QString::fromStdString(address);
    // An address containing "://" is taken as a URL; anything else is a file path, so
    // "/p/help/intro.html" becomes a file URL.
    const QUrl url = text.contains(QStringLiteral("://")) ? QUrl(text) : QUrl::fromLocalFile(text);
    return QDesktopServices::openUrl(url);
}

void ReportNotOpened(const std::string& address)
{
    UserNotifier().ShowMessage(EMessageKind::Error, LangFormat(LangText(LangKeys::String::HelpCannotOpen), {address}),
                               LangText(LangKeys::String::ErrorCaption));
}

} // namespace

THelpCommands::THelpCommands(QMainWindow& window, TAppConfig& config, std::string programFolder,
                             TSettingsPages& settings, QToolBar& toolbar, QAction* beforeAction)
    : m_Window(window), m_Config(config), m_ProgramFolder(std::move(programFolder)), m_Settings(settings),
      m_About(std::make_unique<TfrmAbout>(config, &window))
{
    QAction* setting = Item(&window, "sbtSetting", "Settings", 14);
    // Using window as the context object drops the connection when the window is destroyed.
    QObject::connect(setting, &QAction::triggered, &window, [this] { GuardedCall([this] { sbtConfigClick(); }); });
    toolbar.insertAction(beforeAction, setting);

    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("mnuAboutMenu"));
    // Each row holds the object name, the caption, the File image index and the handler, and the
    // rows appear in the menu in this order.
    const std::tuple<const char*, const char*, int, void (THelpCommands::*)()> items[] = {
        {"mnuHelp", "Help", 6, &THelpCommands::mnuHelpClick},
        {"mnuTutor", "Tutorials", 27, &THelpCommands::mnuTutorClick},
        {"mnuAbout", "About...", 26, &THelpCommands::mnuAboutClick},
        {"mnuWebUpdate", "Check for updates...", 25, &THelpCommands::mnuWebUpdateClick},
        {"mnuWeb", "Web site", 9, &THelpCommands::mnuWebClick},
    };
    for (const auto& [name, caption, image, handler] : items) {
        QAction* action = Item(menu, name, caption, image);
        QObject::connect(action, &QAction::triggered, &window,
                         [this, handler = handler] { GuardedCall([this, handler] { (this->*handler)(); }); });
        menu->addAction(action);
    }
    auto* button = new QToolButton(&toolbar);
    button->setObjectName(QStringLiteral("sbtAbout"));
    // InstantPopup opens the menu on any click of the button, since the button has no action of
    // its own.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    SetImage(*button, TImageList::File, 6);
    toolbar.insertWidget(beforeAction, button);
}

THelpCommands::~THelpCommands() = default;

std::string THelpCommands::HelpAddress(const std::string& programFolder, const std::string& language, bool tutorial)
{
    const char* page = tutorial ? "tutors.html" : "intro.html";
    const std::string help = programFolder + "/help/";
    // Only help/intro.html decides whether local help is used, and the tutorial then takes
    // tutors.html from the same folder: folder "/p" with tutorial true gives
    // "/p/help/tutors.html". Without that file, the language "ITALIAN" with tutorial false gives
    // OnlineBase + "/docs/it/kbel3/intro.html".
    if (QFileInfo::exists(QString::fromStdString(help + "intro.html")))
        return help + page;
    const bool italian = QString::fromStdString(language).toLower() == QStringLiteral("italian");
    return std::string(OnlineBase) + "/docs/" + (italian ? "it/" : "en/") + "kbel3/" + page;
}

void THelpCommands::sbtConfigClick()
{
    m_Settings.sbtConfigClick();
}

void THelpCommands::mnuHelpClick()
{
    // The language is read from the config on each click, so a changed language takes effect the
    // next time.
    const std::string address = HelpAddress(m_ProgramFolder, m_Config.Language, false);
    if (!OpenAddress(address))
        ReportNotOpened(address);
}

void THelpCommands::mnuTutorClick()
{
    // The tutorial reports no error.
    (void)OpenAddress(HelpAddress(m_ProgramFolder, m_Config.Language, true));
}

void THelpCommands::mnuAboutClick()
{
    // raise brings the modeless box to the front when it is already open behind the window.
    m_About->show();
    m_About->raise();
}

TUpdateSetup THelpCommands::UpdateSetup() const
{
    TUpdateSetup setup;
    setup.URL = UpdateURLFromSettings(m_Config.SettingsFileName());
    setup.InstalledVersion = TfrmAbout::GetFileInfo("FileVersion");
    // The pointer is captured by value, so the lambda stays valid as long as the main window does.
    QMainWindow* window = &m_Window;
    setup.Terminate = [window] { window->close(); };
    // Both are copied as they are now; setting them later does not change a setup that was already
    // built.
    setup.Connected = Connected;
    setup.Probe = NetworkProbe;
    return setup;
}

void THelpCommands::mnuWebUpdateClick()
{
    RunWebUpdate(&m_Window, false, UpdateSetup());
}

void THelpCommands::mnuWebClick()
{
    // The site's root address, which is reported on failure just like help.
    const std::string address = std::string(OnlineBase) + "/";
    if (!OpenAddress(address))
        ReportNotOpened(address);
}
