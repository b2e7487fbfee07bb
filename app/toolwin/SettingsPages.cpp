/*
 * Builds the tool window's settings sheet and post-processor sheet and keeps their widgets and
 * TAppConfig in step. The constructor builds every page, applies the stored skin, fills the
 * widgets from the config, ties each bar's own visibility to its check box, and installs a post
 * listener. The destructor puts the previous listener back. Widget handlers write straight into
 * m_Config. m_Loading is raised while code fills the widgets, so that filling does not write the
 * same values back. Choosing a post only sets the config's current post; the listener's
 * FollowCurrentPost then refreshes the post list, reloads the G-code writer and updates the
 * captions that show the post's name.
 */
#include "app/toolwin/SettingsPages.h"

#include "app/toolwin/frmToolWin.h"
#include "cad/program/EventGuard.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/CharKeyFilter.h"
#include "core/model/UserNotifier.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "nc/post/PostProcessor.h"
#include "nc/ui/NodraMain.h"
#include "nc/ui/frmPstEdit.h"
#include "nc/writer/ScriveGCode.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QDockWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

namespace {

// Wraps a callable so it can be connected to a signal of any signature: the signal's arguments are
// dropped and f is run through GuardedCall.
template <typename F>
auto Guarded(F f)
{
    return [f = std::move(f)](auto&&...) { GuardedCall(f); };
}

// Always gives exactly `decimals` digits after the point, e.g. Fixed(0.01, 6) gives "0.010000" and
// Fixed(0.05, 3) gives "0.050".
QString Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.*f", decimals, value);
    return QString::fromLatin1(text);
}

// A decimal text as the settings take it ("." as the point); none when it
// is not a whole number text.
std::optional<double> ParseDecimal(const QString& text)
{
    // std::from_chars reads the same format whatever the locale, so "1,5" stops at the comma and
    // yields none, while " 0.25 " trims to 0.25. It also takes "-0.5" and exponent forms like
    // "1e-3".
    const std::string s = text.trimmed().toStdString();
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Creates a key-filtered line edit and its caption on one form row. The caption is named "lbl"
// plus the name without its first three characters, e.g. "txtChainTol" gives "lblChainTol", so
// every name must have at least three characters.
QLineEdit* Edit(QWidget* parent, QFormLayout& form, const char* label, const char* name, TCharKeyFilter::TFilter filter)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    TCharKeyFilter::Install(*edit, filter);
    auto* caption = new QLabel(QString::fromLatin1(label), parent);
    caption->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name + 3));
    form.addRow(caption, edit);
    return edit;
}

QColor WinColorToQColor(uint32_t color)
{
    // Colours are kept as 0x00BBGGRR: the low byte is red, the next green, the third blue, and the
    // top byte is ignored. For example, 0x000080FF gives red 255, green 128, blue 0.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

} // namespace

TSettingsPages::TSettingsPages(TfrmToolWin& window, TAppConfig& config, std::string languageFolder,
                               TSettingsHooks hooks)
    : m_Window(window), m_Config(config), m_LanguageFolder(std::move(languageFolder)), m_Hooks(std::move(hooks))
{
    // The pages must exist before LoadSettingsPage, which dereferences every widget pointer the
    // Build functions assign.
    BuildSettingsPage();
    BuildPostPage();
    ApplySkin(m_Config.SkinName);
    LoadSettingsPage();
    // Index i picks both the bar and its check box, so the boxes follow the same order as
    // m_Hooks.Bars.
    for (size_t i = 0; i < m_Hooks.Bars.size(); ++i) {
        QWidget* bar = m_Hooks.Bars[i];
        if (!bar)
            continue;
        QCheckBox* box = m_chkViewTbr[i];
        // Hidden with its window is not closed: only a bar hidden itself
        // unticks its box.
        const auto follow = [box, bar](bool) { box->setChecked(!bar->isHidden()); };
        // Only toolbars and dock widgets report visibility changes; any other bar's box is set
        // only when the page is loaded. The box is the connection's context, so the link ends when
        // the box is destroyed.
        if (auto* toolbar = qobject_cast<QToolBar*>(bar))
            QObject::connect(toolbar, &QToolBar::visibilityChanged, box, follow);
        else if (auto* dock = qobject_cast<QDockWidget*>(bar))
            QObject::connect(dock, &QDockWidget::visibilityChanged, box, follow);
    }
    // However the current post changes (this page, the post editor's Save
    // As, anything else that sets it), and whenever the unit it is loaded
    // in changes, the tree, this page and the G-code writer follow it.
    m_PreviousPstListener = m_Config.SetPstListener([this] { FollowCurrentPost(); });
}

TSettingsPages::~TSettingsPages()
{
    // Restores the listener replaced in the constructor, so the config no longer calls
    // FollowCurrentPost on a destroyed object.
    m_Config.SetPstListener(std::move(m_PreviousPstListener));
}

QWidget& TSettingsPages::Sheet(const char* name) const
{
    // The widget is found by object name anywhere under the window and dereferenced without a
    // check, so the name must exist.
    return *m_Window.findChild<QWidget*>(QString::fromLatin1(name));
}

// --- Building -----------------------------------------------------------------------------------

void TSettingsPages::BuildSettingsPage()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sheetSettings"));
    auto* layout = new QVBoxLayout(sheet);
    auto* tabs = new QTabWidget(sheet);
    tabs->setObjectName(QStringLiteral("pgCtrSettings"));
    // The builders run in array order while the array is initialised, and each one assigns the
    // member widget pointers that later handlers and LoadSettingsPage use.
    const std::tuple<QWidget*, const char*, const char*> pages[] = {
        {BuildGeneralPage(), "tabSetGeneral", "General"}, {BuildAspectPage(), "tabSetAspect", "Aspect"},
        {BuildToolbarPage(), "tabSetTbr", "Toolbars"},    {BuildEditorPage(), "tabSetEditor", "Editor"},
        {BuildFoldersPage(), "tabSetDir", "Folders"},     {BuildDxfPage(), "tabSetDxf", "DXF"},
    };
    for (const auto& [page, tab, caption] : pages) {
        tabs->addTab(page, QString::fromLatin1(caption));
        // The sheet keeps its own name where it has one (sheetSetToolbar).
        if (page->objectName().isEmpty())
            page->setObjectName(QString::fromLatin1(tab));
    }
    layout->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), sheet);
    ok->setObjectName(QStringLiteral("sbtSettingsOk"));
    auto* reset = new QPushButton(QStringLiteral("Reset"), sheet);
    reset->setObjectName(QStringLiteral("sbtReset"));
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // Handlers have already written every change to m_Config, so OK only hides the window; nothing
    // is applied here.
    QObject::connect(ok, &QPushButton::clicked, sheet, Guarded([this] { m_Window.RequestHide(); }));
    QObject::connect(reset, &QPushButton::clicked, sheet, Guarded([this] { sbtResetClick(); }));
    // The sheet is registered as "tabSettings", the name sbtConfigClick later asks ShowPages to
    // show.
    m_Window.AddPage("tabSettings", sheet, {});
}

QWidget* TSettingsPages::BuildGeneralPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_cboUnits = new QComboBox(page);
    m_cboUnits->setObjectName(QStringLiteral("cboUnits"));
    // Item 0 is mm and item 1 is inch; LoadSettingsPage and cboUnitsChange rely on this order.
    m_cboUnits->addItems({QStringLiteral("mm"), QStringLiteral("inch")});
    form->addRow(QStringLiteral("Unit"), m_cboUnits);
    m_txtSystemTol = Edit(page, *form, "System tolerance", "txtSystemTol", &DecimalKeyFilter);
    m_txtChainTol = Edit(page, *form, "Chain tolerance", "txtChainTol", &DecimalKeyFilter);
    m_txtSimulTol = Edit(page, *form, "Simulation tolerance", "txtSimulTol", &DecimalKeyFilter);
    m_txtMaxCurveSeg = Edit(page, *form, "Curve segments", "txtMaxCurveSeg", &DigitKeyFilter);
    m_txtMaxArcFit = Edit(page, *form, "Largest fitted radius", "txtMaxArcFit", &DigitKeyFilter);
    m_txtMaxUndo = Edit(page, *form, "Undo steps", "txtMaxUndo", &DigitKeyFilter);
    // This text is set before any textChanged connection exists, so it runs no handler.
    m_txtMaxUndo->setText(QStringLiteral("20"));
    m_chkForUpdate = new QCheckBox(QStringLiteral("Check for updates"), page);
    m_chkForUpdate->setObjectName(QStringLiteral("chkForUpdate"));
    form->addRow(m_chkForUpdate);
    m_cboLang = new QComboBox(page);
    m_cboLang->setObjectName(QStringLiteral("nol_cboLang"));
    // The current language shows even when no file of the folder names it.
    m_cboLang->setEditable(true);
    // Read-only text means the language can only be chosen from the list, never typed.
    m_cboLang->lineEdit()->setReadOnly(true);
    form->addRow(QStringLiteral("Language"), m_cboLang);

    QObject::connect(m_cboUnits, &QComboBox::activated, page, Guarded([this] { cboUnitsChange(); }));
    // Each tolerance edit is paired with the double field of TAppConfig that it writes.
    const std::pair<QLineEdit*, double TAppConfig::*> decimals[] = {
        {m_txtSystemTol, &TAppConfig::SystemTol},
        {m_txtChainTol, &TAppConfig::ChainTol},
        {m_txtSimulTol, &TAppConfig::SimulTol},
        {m_txtMaxArcFit, &TAppConfig::MaxArcFit},
    };
    for (const auto& [edit, field] : decimals) {
        // The member pointer is copied by init-capture because a structured binding cannot be
        // captured directly before C++20.
        QObject::connect(edit, &QLineEdit::textChanged, page, [this, field = field](const QString& text) {
            // A text that is no number yet (empty while typing) changes
            // nothing: the setting keeps its value.
            if (const std::optional<double> value = ParseDecimal(text); value && !m_Loading)
                m_Config.*field = *value;
        });
        (void)edit;
    }
    for (QLineEdit* edit : {m_txtMaxCurveSeg, m_txtMaxUndo})
        QObject::connect(edit, &QLineEdit::textChanged, page, Guarded([this] { MaxCurveSegChange(); }));
    // During LoadSettingsPage, setChecked fires toggled; the m_Loading check keeps that from
    // writing back into the config.
    QObject::connect(m_chkForUpdate, &QCheckBox::toggled, page, [this](bool on) {
        if (!m_Loading)
            m_Config.CheckForUpdate = on;
    });
    QObject::connect(m_cboLang, &QComboBox::activated, page, Guarded([this] { nol_cboLangChange(); }));
    return page;
}

QWidget* TSettingsPages::BuildAspectPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // Makes a colour callback that first stores the colour in the given config field and then runs
    // apply, if there is one.
    const auto stored = [this](uint32_t TAppConfig::*field, std::function<void(uint32_t)> apply) {
        return [this, field, apply = std::move(apply)](uint32_t color) {
            m_Config.*field = color;
            if (apply)
                apply(color);
        };
    };
    // The hook keeps a reference to the m_Hooks member, so it reads that callback when a colour is
    // chosen and skips it if it is empty at that moment.
    const auto hook = [](const std::function<void(uint32_t)>& f) {
        return [&f](uint32_t color) {
            if (f)
                f(color);
        };
    };
    const std::tuple<const char*, const char*, std::function<void(uint32_t)>> boxes[] = {
        {"Background", "ColorBoxBackground", stored(&TAppConfig::BackGround, hook(m_Hooks.SetBackground))},
        {"Layers", "ColorBoxDefLayers", stored(&TAppConfig::DefLayers, hook(m_Hooks.SetDefLayerColor))},
        {"Grid", "ColorBoxGrid", stored(&TAppConfig::Grid, hook(m_Hooks.SetGridColor))},
        {"Rapid moves", "ColorBoxG0", stored(&TAppConfig::ToolPathG0, {})},
        {"Feed moves", "ColorBoxG1", stored(&TAppConfig::ToolPathG1, {})},
        {"Arc moves", "ColorBoxG2", stored(&TAppConfig::ToolPathG2, {})},
        {"Chains", "ColorBoxCh", stored(&TAppConfig::Chain, {})},
    };
    // The box order here must match the colours array in LoadSettingsPage and the index pairs in
    // sbtResetClick.
    for (size_t i = 0; i < m_Colors.size(); ++i) {
        const auto& [label, name, changed] = boxes[i];
        m_Colors[i] = ColorBox(page, name, changed);
        form->addRow(QString::fromLatin1(label), m_Colors[i]);
    }
    const std::tuple<const char*, const char*, int32_t TAppConfig::*> widths[] = {
        {"speG0_LW", "Rapid line width", &TAppConfig::ToolPathG0LW},
        {"speG1_LW", "Feed line width", &TAppConfig::ToolPathG1LW},
        {"speG2_LW", "Arc line width", &TAppConfig::ToolPathG2LW},
        {"speCh_LW", "Chain line width", &TAppConfig::ChainLW},
    };
    for (size_t i = 0; i < m_Widths.size(); ++i) {
        auto* spin = new QSpinBox(page);
        const auto& [name, label, field] = widths[i];
        spin->setObjectName(QString::fromLatin1(name));
        // QSpinBox clamps setValue to 1..10, so a stored width outside that range is shown
        // clamped. Because m_Loading is up during loading, the config keeps the unclamped value.
        spin->setRange(1, 10);
        form->addRow(QString::fromLatin1(label), spin);
        QObject::connect(spin, &QSpinBox::valueChanged, page, [this, field = field](int value) {
            if (!m_Loading)
                m_Config.*field = value;
        });
        m_Widths[i] = spin;
    }
    m_chkShowHints = new QCheckBox(QStringLiteral("Show hints"), page);
    m_chkShowHints->setObjectName(QStringLiteral("chkShowHints"));
    form->addRow(m_chkShowHints);
    // The config is written first, so ImpostaHint already sees the new ShowInt value.
    QObject::connect(m_chkShowHints, &QCheckBox::toggled, page, Guarded([this] {
                         if (m_Loading)
                             return;
                         m_Config.ShowInt = m_chkShowHints->isChecked();
                         if (m_Hooks.ImpostaHint)
                             m_Hooks.ImpostaHint();
                     }));
    m_mnuSkin = new QToolButton(page);
    m_mnuSkin->setObjectName(QStringLiteral("mnuSkin"));
    m_mnuSkin->setPopupMode(QToolButton::InstantPopup);
    auto* skins = new QMenu(m_mnuSkin);
    skins->setObjectName(QStringLiteral("SpTBXSkinGroupItem1"));
    // One menu action is added for each style the platform offers. Picking one applies the style,
    // stores its name and shows it on the button.
    for (const QString& key : QStyleFactory::keys()) {
        QAction* item = skins->addAction(key);
        QObject::connect(item, &QAction::triggered, page, Guarded([this, key] {
                             ApplySkin(key.toStdString());
                             m_Config.SkinName = key.toStdString();
                             m_mnuSkin->setText(key);
                         }));
    }
    m_mnuSkin->setMenu(skins);
    form->addRow(QStringLiteral("Skin"), m_mnuSkin);
    return page;
}

QWidget* TSettingsPages::BuildToolbarPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("sheetSetToolbar"));
    auto* layout = new QVBoxLayout(page);
    const char* const captions[] = {"File", "View", "Create", "Edit", "Trees", "Recent commands"};
    for (size_t i = 0; i < m_chkViewTbr.size(); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(captions[i]), page);
        box->setObjectName(QStringLiteral("chkViewTbr%1").arg(i + 1));
        layout->addWidget(box);
        // The bar is changed only when its hidden state disagrees with the box. When the box is
        // unticked because its bar hid itself, the states already agree, so this does not loop.
        QObject::connect(box, &QCheckBox::toggled, page, [this, i](bool checked) {
            if (QWidget* bar = m_Hooks.Bars[i]; bar && !m_Loading && bar->isHidden() == checked)
                bar->setVisible(checked);
        });
        m_chkViewTbr[i] = box;
    }
    m_rbtStyle1 = new QRadioButton(QStringLiteral("Images and captions"), page);
    m_rbtStyle1->setObjectName(QStringLiteral("rbtTbrSetStyle1"));
    m_rbtStyle2 = new QRadioButton(QStringLiteral("Images only"), page);
    m_rbtStyle2->setObjectName(QStringLiteral("rbtTbrSetStyle2"));
    layout->addWidget(m_rbtStyle1);
    layout->addWidget(m_rbtStyle2);
    layout->addStretch();
    // QRadioButton::clicked fires only on user action, not on setChecked, so loading the page does
    // not write TbrImagesOnly and needs no m_Loading check.
    for (QRadioButton* style : {m_rbtStyle1, m_rbtStyle2})
        QObject::connect(style, &QRadioButton::clicked, page, Guarded([this] {
                             m_Config.TbrImagesOnly = !m_rbtStyle1->isChecked();
                             if (m_Hooks.ImpostaTbr)
                                 m_Hooks.ImpostaTbr();
                         }));
    return page;
}

QWidget* TSettingsPages::BuildEditorPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_chkUseExtEditor = new QCheckBox(QStringLiteral("Use an external editor"), page);
    m_chkUseExtEditor->setObjectName(QStringLiteral("chkUseExtEditor"));
    m_sbtExtEditor = new QPushButton(page);
    m_sbtExtEditor->setObjectName(QStringLiteral("sbtExtEditor"));
    layout->addWidget(m_chkUseExtEditor);
    layout->addWidget(m_sbtExtEditor);
    layout->addStretch();
    QObject::connect(m_chkUseExtEditor, &QCheckBox::toggled, page, [this](bool on) {
        // The editor button's enabled state follows the box even while loading; only the config
        // write waits on m_Loading.
        m_sbtExtEditor->setEnabled(on);
        if (!m_Loading)
            m_Config.UseExtEditor = on;
    });
    QObject::connect(m_sbtExtEditor, &QPushButton::clicked, page, Guarded([this] { sbtExtEditorClick(); }));
    return page;
}

QWidget* TSettingsPages::BuildFoldersPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("sheetSetDir"));
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Folders"), page);
    group->setObjectName(QStringLiteral("grpConfDir"));
    auto* form = new QFormLayout(group);
    // The folder texts are read once at build time and shown read-only; nothing in this file
    // refreshes them later.
    const std::pair<const char*, std::string> folders[] = {
        {"Settings", m_Config.ConfigFolder()},
        {"Tools", m_Config.ToolsFolder()},
        {"Drawings", m_Config.FilePath_Geo},
        {"G-code", m_Config.FilePath_Cnc},
    };
    for (const auto& [label, folder] : folders) {
        auto* edit = new QLineEdit(QString::fromStdString(folder), group);
        edit->setReadOnly(true);
        form->addRow(QString::fromLatin1(label), edit);
    }
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TSettingsPages::BuildDxfPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_chkDxfPolyInLA = new QCheckBox(QStringLiteral("Polylines as lines and arcs"), page);
    m_chkDxfPolyInLA->setObjectName(QStringLiteral("chkDxfPolyInLA"));
    layout->addWidget(m_chkDxfPolyInLA);
    layout->addStretch();
    QObject::connect(m_chkDxfPolyInLA, &QCheckBox::toggled, page, [this](bool on) {
        if (!m_Loading)
            m_Config.DxfPolyInLA = on;
    });
    return page;
}

void TSettingsPages::BuildPostPage()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sheetPostSel"));
    auto* outer = new QVBoxLayout(sheet);
    auto* group = new QGroupBox(sheet);
    group->setObjectName(QStringLiteral("grpCnc1a"));
    auto* layout = new QVBoxLayout(group);
    m_cboPostName = new QComboBox(group);
    m_cboPostName->setObjectName(QStringLiteral("cboPostName"));
    auto* comment = new QListWidget(group);
    comment->setObjectName(QStringLiteral("lstPstCommento"));
    auto* edit = new QPushButton(QStringLiteral("Edit..."), group);
    edit->setObjectName(QStringLiteral("sbtPstEdit"));
    auto* rapid = new QLineEdit(QStringLiteral("10000"), group);
    rapid->setObjectName(QStringLiteral("txtRapidFeedrate"));
    m_txtPstExt = new QLineEdit(group);
    m_txtPstExt->setObjectName(QStringLiteral("txtPstExt"));
    m_rbtPstMm = new QRadioButton(QStringLiteral("mm"), group);
    m_rbtPstMm->setObjectName(QStringLiteral("rbtPstMm"));
    m_rbtPstInch = new QRadioButton(QStringLiteral("inch"), group);
    m_rbtPstInch->setObjectName(QStringLiteral("rbtPstInch"));
    // The unit buttons only display the unit of the loaded post (ShowCurrentPost); the user cannot
    // change them here.
    for (QRadioButton* unit : {m_rbtPstMm, m_rbtPstInch})
        unit->setEnabled(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), group);
    ok->setObjectName(QStringLiteral("sbtPstOk"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_cboPostName, comment, edit, rapid, m_txtPstExt, m_rbtPstMm,
                                                      m_rbtPstInch, ok})
        layout->addWidget(w);
    outer->addWidget(group);
    QObject::connect(m_cboPostName, &QComboBox::activated, sheet, Guarded([this] { cboPostNameChange(); }));
    // The extension goes to the G-code writer when editing finishes, not on each key.
    QObject::connect(m_txtPstExt, &QLineEdit::editingFinished, sheet, Guarded([this] { txtPstExtExit(); }));
    QObject::connect(ok, &QPushButton::clicked, sheet, Guarded([this] { m_Window.RequestHide(); }));
    QObject::connect(edit, &QPushButton::clicked, sheet, Guarded([this] { sbtPstEditClick(); }));
    m_Window.AddPage("tabPostSel", sheet, {});
    // The combo must exist before FillPostList selects the config's current post in it.
    FillPostList();
}

QPushButton* TSettingsPages::ColorBox(QWidget* parent, const char* name, std::function<void(uint32_t)> changed)
{
    auto* box = new QPushButton(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The click reads the colour shown on the box, packs it back to 0x00BBGGRR (e.g. red 255,
    // green 128 gives 0x000080FF) and asks for a new one. If the dialog is cancelled, neither the
    // box nor the config changes.
    QObject::connect(box, &QPushButton::clicked, parent, Guarded([this, box, changed = std::move(changed)] {
                         const QColor shown = box->property("color").value<QColor>();
                         const uint32_t current = uint32_t(shown.red()) | uint32_t(shown.green()) << 8 |
                                                  uint32_t(shown.blue()) << 16;
                         const std::optional<uint32_t> chosen = UserNotifier().AskColor(current);
                         if (!chosen)
                             return;
                         ShowColor(*box, *chosen);
                         changed(*chosen);
                     }));
    return box;
}

void TSettingsPages::ShowColor(QPushButton& box, uint32_t color)
{
    const QColor shown = WinColorToQColor(color);
    // The QColor is stored as a property so that ColorBox's click handler can read the shown
    // colour back; the style sheet paints it, e.g. 0x0000FF shows as "#ff0000".
    box.setProperty("color", shown);
    box.setStyleSheet(QStringLiteral("background-color: %1").arg(shown.name()));
}

// --- Filling ------------------------------------------------------------------------------------

void TSettingsPages::LoadSettingsPage()
{
    // Every setter below fires its widget's change signal; m_Loading stays up until the end so
    // that none of them writes into m_Config.
    m_Loading = true;
    // false shows all three tolerances with six decimals.
    ShowTolerances(false);
    m_chkForUpdate->setChecked(m_Config.CheckForUpdate);
    // The language list may still be empty here; the editable combo shows the stored name anyway.
    m_cboLang->setEditText(QString::fromStdString(m_Config.Language));
    // UnitIndex() 1 selects item 0 (mm); any other value selects item 1 (inch).
    m_cboUnits->setCurrentIndex(m_Config.UnitIndex() == 1 ? 0 : 1);
    m_rbtStyle2->setChecked(m_Config.TbrImagesOnly);
    m_rbtStyle1->setChecked(!m_Config.TbrImagesOnly);
    m_chkShowHints->setChecked(m_Config.ShowInt);
    m_chkUseExtEditor->setChecked(m_Config.UseExtEditor);
    m_sbtExtEditor->setEnabled(m_Config.UseExtEditor);
    m_sbtExtEditor->setText(QString::fromStdString(m_Config.ExtEditor));
    for (size_t i = 0; i < m_chkViewTbr.size(); ++i)
        m_chkViewTbr[i]->setChecked(m_Hooks.Bars[i] && !m_Hooks.Bars[i]->isHidden());
    const uint32_t colors[] = {m_Config.BackGround, m_Config.DefLayers, m_Config.Grid,      m_Config.ToolPathG0,
                               m_Config.ToolPathG1, m_Config.ToolPathG2, m_Config.Chain};
    for (size_t i = 0; i < m_Colors.size(); ++i)
        ShowColor(*m_Colors[i], colors[i]);
    const int32_t widths[] = {m_Config.ToolPathG0LW, m_Config.ToolPathG1LW, m_Config.ToolPathG2LW, m_Config.ChainLW};
    for (size_t i = 0; i < m_Widths.size(); ++i)
        m_Widths[i]->setValue(widths[i]);
    m_mnuSkin->setText(QString::fromStdString(m_Config.SkinName));
    m_chkDxfPolyInLA->setChecked(m_Config.DxfPolyInLA);
    m_Loading = false;
}

void TSettingsPages::ShowTolerances(bool resetFormat)
{
    // The previous flag is saved and restored, so a call from LoadSettingsPage, where it is
    // already up, does not lower it early.
    const bool was = m_Loading;
    m_Loading = true;
    m_txtSystemTol->setText(Fixed(m_Config.SystemTol, 6));
    m_txtChainTol->setText(Fixed(m_Config.ChainTol, 6));
    // After a unit change or reset, the simulation tolerance shows three decimals, e.g. 0.05 as
    // "0.050" rather than "0.050000".
    m_txtSimulTol->setText(Fixed(m_Config.SimulTol, resetFormat ? 3 : 6));
    m_txtMaxArcFit->setText(AnsiToQString(Format3DecimalsTrim(m_Config.MaxArcFit)));
    m_txtMaxCurveSeg->setText(QString::number(m_Config.MaxCurveSeg));
    m_Loading = was;
}

std::vector<std::string> TSettingsPages::LanguageNames(const std::string& languageFolder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload means a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(languageFolder, error)) {
        const std::filesystem::path& path = entry.path();
        // The extension must be exactly ".lng", and the stem is the name, e.g. "Deutsch.lng" gives
        // "Deutsch". The names are sorted because directory order is unspecified.
        if (path.extension() == ".lng" && entry.is_regular_file(error))
            names.push_back(path.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void TSettingsPages::sbtConfigClick()
{
    // The language list is rebuilt from the folder each time the settings open, so files added
    // since the last opening appear.
    m_Loading = true;
    m_cboLang->clear();
    for (const std::string& name : LanguageNames(m_LanguageFolder))
        m_cboLang->addItem(QString::fromStdString(name));
    const QString current = QString::fromStdString(m_Config.Language);
    // findText returns -1 when the stored language has no file, leaving no item selected;
    // setEditText then puts the name back in the editable text.
    m_cboLang->setCurrentIndex(m_cboLang->findText(current));
    m_cboLang->setEditText(current);
    m_Loading = false;
    m_Window.ShowPages({"tabSettings"}, std::string(LangKeys::frmToolWin::twSettings), 332, 388);
}

// --- Handlers -----------------------------------------------------------------------------------

void TSettingsPages::MaxCurveSegChange()
{
    // m_txtMaxUndo is also connected here, but only m_txtMaxCurveSeg's text is read.
    if (m_Loading)
        return;
    const std::string text = m_txtMaxCurveSeg->text().toStdString();
    int64_t value = 0;
    // "-5" parses and is clamped to 1. "-" or "12a" leaves end short of the text's end and changes
    // nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A run of digits too long for int64_t still ends at the text's end, with result_out_of_range,
    // so it reaches the clamp below.
    if (text.empty() || end != text.data() + text.size()) {
        // Not a number yet: the setting keeps its value.
        return;
    }
    // Past the range of the digits (a long run of digits) counts as too many.
    if (error == std::errc::result_out_of_range)
        value = kMaxCurveSegLimit + 1;
    // Below one segment a curve has no outline at all.
    const int64_t stored = std::clamp<int64_t>(value, 1, kMaxCurveSegLimit);
    // For example, "0" stores 1 and "99999999999999999999" stores kMaxCurveSegLimit.
    m_Config.MaxCurveSeg = int32_t(stored);
    // When the value was clamped, the text is rewritten to the stored number with m_Loading up, so
    // the rewrite does not re-enter this handler. The cursor goes to the end so typing can go on.
    if (stored != value) {
        m_Loading = true;
        m_txtMaxCurveSeg->setText(QString::number(stored));
        m_txtMaxCurveSeg->setCursorPosition(int(m_txtMaxCurveSeg->text().size()));
        m_Loading = false;
    }
}

void TSettingsPages::cboUnitsChange()
{
    // A new unit reloads the post in force in it (FollowCurrentPost).
    m_Config.SetUnit(m_cboUnits->currentIndex() == 0);
    // MaxCurveSeg is set before ShowTolerances, so the edit shows the new 200.
    m_Config.MaxCurveSeg = 200;
    if (m_Hooks.RebuildScene)
        m_Hooks.RebuildScene();
    // true shows the simulation tolerance with three decimals.
    ShowTolerances(true);
    if (m_Hooks.SetLatheFeedUnitCaptions)
        m_Hooks.SetLatheFeedUnitCaptions(m_Config.Unit);
}

void TSettingsPages::sbtResetClick()
{
    // After ResetColors, each pair maps an m_Colors index to the field it shows; index 6 (chains)
    // is not in the list.
    m_Config.ResetColors();
    const std::pair<size_t, uint32_t> shown[] = {
        {0, m_Config.BackGround}, {1, m_Config.DefLayers},  {2, m_Config.Grid},
        {3, m_Config.ToolPathG0}, {4, m_Config.ToolPathG1}, {5, m_Config.ToolPathG2},
    };
    for (const auto& [box, color] : shown)
        ShowColor(*m_Colors[box], color);
    // The view takes the restored colours at once, as a choice would.
    if (m_Hooks.SetBackground)
        m_Hooks.SetBackground(m_Config.BackGround);
    if (m_Hooks.SetDefLayerColor)
        m_Hooks.SetDefLayerColor(m_Config.DefLayers);
    if (m_Hooks.SetGridColor)
        m_Hooks.SetGridColor(m_Config.Grid);
    // This redisplays the tolerances currently in the config with the short simulation format; it
    // does not change them.
    ShowTolerances(true);
    // Unticking fires toggled outside loading, which disables the editor button and stores
    // UseExtEditor as false.
    m_chkUseExtEditor->setChecked(false);
    // Shows bars 0 to 4 in this order. Bar 5 (recent commands) is left as it is. Each shown
    // toolbar or dock fires visibilityChanged, so its box ticks itself.
    for (size_t bar : {0u, 2u, 1u, 3u, 4u})
        if (m_Hooks.Bars[bar])
            m_Hooks.Bars[bar]->show();
}

void TSettingsPages::nol_cboLangChange()
{
    const std::string name = m_cboLang->currentText().toStdString();
    // The current language is cleared before the one read from folder/name.lng is installed.
    SetLanguageIni(nullptr);
    SetLanguageIni(ReadLanguageFile(m_LanguageFolder + "/" + name + ".lng"));
    // The name is stored only after the file is installed, and Retranslate then runs with the new
    // texts.
    m_Config.Language = name;
    if (m_Hooks.Retranslate)
        m_Hooks.Retranslate();
}

void TSettingsPages::sbtExtEditorClick()
{
    TFileRequest request;
    request.Filters = {TFileFilter{"All files", {"*"}}};
    // The file dialog opens in the folder of the current editor, with that editor preselected.
    request.Folder = QFileInfo(QString::fromStdString(m_Config.ExtEditor)).absolutePath().toStdString();
    request.FileName = m_Config.ExtEditor;
    const std::string chosen = UserNotifier().AskOpenFileName(request);
    // An empty name means the dialog was cancelled.
    if (chosen.empty())
        return;
    const QFileInfo file(QString::fromStdString(chosen));
    // A choice that is not an executable file gets a warning and leaves the previous editor in
    // place.
    if (!file.isFile() || !file.isExecutable()) {
        UserNotifier().ShowMessage(EMessageKind::Warning,
                                   LangFormat(LangText(LangKeys::String::EditorNotExecutable), {chosen}),
                                   LangText(LangKeys::String::ErrorCaption));
        return;
    }
    m_Config.ExtEditor = chosen;
    m_sbtExtEditor->setText(QString::fromStdString(chosen));
}

void TSettingsPages::ApplySkin(const std::string& name)
{
    const QString key = QString::fromStdString(name);
    // The name is matched against the available styles ignoring case, e.g. "fusion" matches
    // "Fusion". An unknown name leaves the application style unchanged.
    for (const QString& style : QStyleFactory::keys())
        if (style.compare(key, Qt::CaseInsensitive) == 0) {
            QApplication::setStyle(style);
            return;
        }
}

// Sets the two lathe feed-unit captions to their mm or inch texts. A button that is not found
// under the window is skipped.
void SetLatheFeedUnitCaptions(QWidget& window, bool millimetres)
{
    using namespace LangKeys::String;
    const std::pair<const char*, std::string_view> captions[] = {
        {"rbtLatheUMin", millimetres ? LatheFeedMinMm : LatheFeedMinInch},
        {"rbtLatheURev", millimetres ? LatheFeedRevMm : LatheFeedRevInch},
    };
    for (const auto& [name, key] : captions)
        if (auto* button = window.findChild<QRadioButton*>(QString::fromLatin1(name)))
            button->setText(AnsiToQString(LangText(key)));
}

// --- Post-processor choice ----------------------------------------------------------------------

void TSettingsPages::FillPostList()
{
    m_cboPostName->clear();
    for (const std::string& name : ListPostNames(m_Config.ConfigFolder()))
        m_cboPostName->addItem(QString::fromStdString(name));
    // If the current post is not among the listed files, findText gives -1 and no item is
    // selected.
    m_cboPostName->setCurrentIndex(m_cboPostName->findText(QString::fromStdString(m_Config.Pst())));
}

void TSettingsPages::LoadCurrentPost()
{
    // LoadPst returns a warning text, empty when there is nothing to say. The page is refreshed
    // first, so the warning appears over the new post's values.
    const std::string warning = GCodeWriter().LoadPst(m_Config.ConfigFolder());
    ShowCurrentPost();
    if (!warning.empty())
        UserNotifier().ShowMessage(EMessageKind::Warning, warning, std::string());
}

void TSettingsPages::ShowCurrentPost()
{
    const TScriveGCode& writer = GCodeWriter();
    m_txtPstExt->setText(QString::fromStdString(writer.FileExtension));
    if (auto* comment = m_Window.findChild<QListWidget*>(QStringLiteral("lstPstCommento"))) {
        comment->clear();
        for (const std::string& line : writer.PostComment)
            comment->addItem(AnsiToQString(line));
    }
    // The unit of the section the post writes with.
    const bool inch = writer.UnitWord == "INCH";
    m_rbtPstMm->setChecked(!inch);
    m_rbtPstInch->setChecked(inch);
}

void TSettingsPages::cboPostNameChange()
{
    // The version and notice checks after this read GCodeWriter() once SetPst has run. Posts with
    // PstVersion below 3 get a plain message built from two texts.
    m_Config.SetPst(m_cboPostName->currentText().toStdString()); // FollowCurrentPost loads it
    if (GCodeWriter().PstVersion < 3)
        UserNotifier().ShowMessage(EMessageKind::Plain,
                                   LangText(LangKeys::String::ErrorCaption) + LangText(LangKeys::String::PstOldVersion),
                                   std::string());
    // Said when the post is chosen, not at each reload (a new unit, the
    // editor closed).
    const std::string notice = GCodeWriter().PostFileNotice();
    if (!notice.empty())
        UserNotifier().ShowMessage(EMessageKind::Warning, notice, LangText(LangKeys::String::ErrorCaption));
}

void TSettingsPages::FollowCurrentPost()
{
    // Order: the operations-tree caption, the post list if it no longer shows this name, the
    // writer, and then the simulation caption.
    const std::string& name = m_Config.Pst();
    if (m_Hooks.SetOperationsRootText)
        m_Hooks.SetOperationsRootText(LangMainText(LangKeys::frmMain::OpTreeRoot) + " " + name);
    // A post saved under a new name is not listed yet.
    if (m_cboPostName->currentText().toStdString() != name)
        FillPostList();
    LoadCurrentPost();
    // The editor window may not exist, and the label is looked up by name, so either may be
    // missing; the caption is then skipped.
    QLabel* simFor = NodraEditor() ? NodraEditor()->findChild<QLabel*>(QStringLiteral("lblSimFor")) : nullptr;
    if (simFor)
        simFor->setText(AnsiToQString(LangToolWinCaption(LangKeys::frmToolWin::lblSimFor) + " " + name));
}

void TSettingsPages::sbtPstEditClick()
{
    // The dialog lives on this stack frame and runs through UserNotifier().RunDialog. The list and
    // the writer are refreshed whatever the dialog's result.
    TfrmPstEdit editor(m_Config.ConfigFolder(), m_Config.Pst(), &m_Window);
    UserNotifier().RunDialog("frmPstEdit", [&editor] { return editor.exec(); });
    // A save under a new name made that post the current one.
    FillPostList();
    LoadCurrentPost();
}

void TSettingsPages::txtPstExtExit()
{
    // The extension changes only the writer's loaded post, not the config.
    GCodeWriter().FileExtension = m_txtPstExt->text().toStdString();
}
