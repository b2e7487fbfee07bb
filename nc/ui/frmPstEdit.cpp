/*
 * Builds the post-processor editor dialog and runs its edits. The constructor lays out a tab bar
 * of sections, a one-column grid of the chosen section's rows, a read-only memo and the writer's
 * variable list, then calls FormShow to load TPstEditModel. A tab click first writes the open
 * section's grid back into the model if it changed, then refills the grid from the new section.
 * Any edit sets m_Changed, which turns Save and Save As on and Test off until a save; m_Filling
 * keeps the code's own filling of the grid from counting as an edit. Save writes the model's file
 * and reloads the global writer's post; Save As writes a new file in the posts folder and makes it
 * the configured post.
 */
#include "nc/ui/frmPstEdit.h"

#include "cad/ui/AnsiText.h"
#include "core/model/UserNotifier.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "nc/post/PostProcessor.h"
#include "nc/writer/PostTest.h"
#include "nc/writer/ScriveGCode.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Every caption comes from the language file's "PstEdit" section by key.
QString PstText(std::string_view key)
{
    return QString::fromStdString(ReadLangText("PstEdit", key));
}

// The title is looked up with the object name as its key, so a group's name must also be its
// language key.
QGroupBox* Group(QWidget* parent, const char* name)
{
    auto* group = new QGroupBox(PstText(name), parent);
    group->setObjectName(name);
    return group;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumWidth(120);
    return button;
}

} // namespace

TfrmPstEdit::TfrmPstEdit(std::string configFolder, std::string postName, QWidget* parent)
    : QDialog(parent), m_ConfigFolder(std::move(configFolder)), m_PostName(std::move(postName))
{
    setObjectName("frmPstEdit");
    // The tab strip over two columns: the section's grid above its
    // descriptions, the template variables above the buttons. Laid out, so
    // that no control covers another whatever the texts' sizes.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 0, 8, 8);
    m_Tabs = new QTabBar(this);
    m_Tabs->setObjectName("PstTab");
    m_Tabs->setExpanding(false);
    m_Tabs->setUsesScrollButtons(true);
    // tabBarClicked is used rather than a current-index change, so the handler sets the index
    // itself after saving the open section. A click on the tab already open saves and reloads it.
    // A click on no tab gives -1, which the handler ignores.
    connect(m_Tabs, &QTabBar::tabBarClicked, this, [this](int index) { PstTabItemClick(index); });
    outer->addWidget(m_Tabs);
    m_State = new QLabel(this);
    m_State->setObjectName("lblPstState");
    m_State->setWordWrap(true);
    m_State->setStyleSheet("color: #a00000");
    // The label stays hidden until ShowPostState has something to say.
    m_State->hide();
    outer->addWidget(m_State);
    auto* columns = new QGridLayout;
    columns->setSpacing(8);
    // The two columns share the width 420 to 356. With 800 px, less margins and spacing, that is
    // about 420 px for the grid and 356 px for the variables.
    columns->setColumnStretch(0, 420);
    columns->setColumnStretch(1, 356);
    columns->setRowStretch(0, 1);
    columns->setRowStretch(1, 1);
    outer->addLayout(columns, 1);

    QGroupBox* section = Group(this, "grpSection");
    m_Grid = new QTableWidget(0, 1, section);
    m_Grid->setObjectName("NiceGridPst");
    m_Grid->verticalHeader()->setFixedWidth(110);
    m_Grid->horizontalHeader()->setStretchLastSection(true);
    // The header holds the section name and has room for two lines of text.
    m_Grid->horizontalHeader()->setMinimumHeight(2 * fontMetrics().height() + 6);
    // Insert and Delete are reached only through the grid's context menu, which PstTabItemClick
    // turns on for numbered sections only.
    auto* insert = new QAction(PstText(LangKeys::PstEdit::mnuEdPstIns), m_Grid);
    insert->setObjectName("mnuEdPstIns");
    connect(insert, &QAction::triggered, this, [this] { mnuEdPstInsClick(); });
    auto* remove = new QAction(PstText(LangKeys::PstEdit::mnuEdPstDel), m_Grid);
    remove->setObjectName("mnuEdPstDel");
    connect(remove, &QAction::triggered, this, [this] { mnuEdPstDelClick(); });
    m_Grid->addAction(insert);
    m_Grid->addAction(remove);
    // cellChanged also fires while the code fills the grid; CellChanged ignores those changes
    // through m_Filling.
    connect(m_Grid, &QTableWidget::cellChanged, this, [this] { CellChanged(); });
    (new QVBoxLayout(section))->addWidget(m_Grid);
    columns->addWidget(section, 0, 0);

    QGroupBox* memo = Group(this, "grpMemo");
    m_Memo = new QPlainTextEdit(memo);
    m_Memo->setObjectName("MemoPst");
    m_Memo->setReadOnly(true);
    m_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new QVBoxLayout(memo))->addWidget(m_Memo);
    columns->addWidget(memo, 1, 0);

    QGroupBox* variables = Group(this, "grpVar");
    m_Variables = new QListWidget(variables);
    m_Variables->setObjectName("lstVar");
    for (const char* line : TScriveGCode::VariableHelp)
        m_Variables->addItem(QString::fromLatin1(line));
    (new QVBoxLayout(variables))->addWidget(m_Variables);
    columns->addWidget(variables, 0, 1);

    // Under the variables: the buttons' group, OK below it.
    auto* right = new QVBoxLayout;
    grpBtn = Group(this, "grpBtn");
    auto* buttons = new QGridLayout(grpBtn);
    sbtPstTest = Button(grpBtn, "sbtPstTest", PstText(LangKeys::PstEdit::sbtPstTestM));
    connect(sbtPstTest, &QPushButton::clicked, this, [this] { SbtPstTestClick(); });
    sbtPstSave = Button(grpBtn, "sbtPstSave", PstText(LangKeys::PstEdit::sbtPstSave));
    // Both save buttons stay off until SetChanged.
    sbtPstSave->setEnabled(false);
    connect(sbtPstSave, &QPushButton::clicked, this, [this] { sbtPstSaveClick(); });
    sbtPstSaveAs = Button(grpBtn, "sbtPstSaveAs", PstText(LangKeys::PstEdit::sbtPstSaveAs));
    sbtPstSaveAs->setEnabled(false);
    connect(sbtPstSaveAs, &QPushButton::clicked, this, [this] { sbtPstSaveAsClick(); });
    buttons->addWidget(sbtPstTest, 0, 0);
    // The stretching empty row keeps Test at the top of the group and the save buttons at its
    // bottom.
    buttons->setRowStretch(1, 1);
    buttons->addWidget(sbtPstSave, 2, 0);
    buttons->addWidget(sbtPstSaveAs, 2, 1);
    right->addWidget(grpBtn, 1);
    QPushButton* ok = Button(this, "sbtPstOk", PstText(LangKeys::PstEdit::sbtPstOk));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    right->addWidget(ok, 0, Qt::AlignRight);
    columns->addLayout(right, 1, 1);
    resize(800, 600);

    // The default test program, which SetTestProgram can replace, writes into the system's
    // temporary folder.
    m_TestProgram = [this](bool cycle) {
        return WritePostTestProgram(cycle, m_ConfigFolder, QDir::tempPath().toStdString());
    };
    // Called last, because it uses m_Tabs, m_State and grpBtn, which must exist by then.
    FormShow();
}

TfrmPstEdit::~TfrmPstEdit() = default;

void TfrmPstEdit::FormShow()
{
    setWindowTitle(PstText(LangKeys::PstEdit::Caption));
    ShowPostName();
    // The old tabs are removed so that a repeated FormShow does not list the sections twice.
    while (m_Tabs->count() > 0)
        m_Tabs->removeTab(0);
    const std::filesystem::path folder = std::filesystem::path(m_ConfigFolder) / "pst";
    // Built from the post and the shared descriptions file. For example, folder "/cfg" and post
    // "grbl" give "/cfg/pst/grbl.pst" and "/cfg/pst/PstComment.txt".
    m_Model = std::make_unique<TPstEditModel>((folder / (m_PostName + ".pst")).string(),
                                              (folder / "PstComment.txt").string());
    ShowPostState(m_Model->Post());
    for (const std::string& section : m_Model->Tabs()) {
        const int index = m_Tabs->addTab(QString::fromStdString(section));
        m_Tabs->setTabToolTip(index, QString::fromStdString(section));
    }
    // With no sections, the grid stays empty and m_Section stays empty.
    if (m_Tabs->count() > 0)
        PstTabItemClick(0);
}

void TfrmPstEdit::PstTabItemClick(int index)
{
    if (index < 0 || index >= m_Tabs->count())
        return;
    // Must run before m_Section is replaced, because SalvaSezione stores the grid under m_Section.
    if (m_Changed)
        SalvaSezione();
    m_Tabs->setCurrentIndex(index);
    const std::string section = m_Tabs->tabText(index).toStdString();
    const TPstSectionView view = m_Model->ReadSection(section);
    m_Section = section;
    m_Numbered = view.Numbered;
    m_Cycle = view.CycleTest;
    // The caption follows the section's cycle flag, and m_Cycle is what the test program receives.
    sbtPstTest->setText(PstText(m_Cycle ? LangKeys::PstEdit::sbtPstTestC : LangKeys::PstEdit::sbtPstTestM));

    // Every setItem below fires cellChanged; this flag keeps those calls from marking the section
    // changed.
    m_Filling = true;
    m_Grid->setHorizontalHeaderItem(0, new QTableWidgetItem(QString::fromStdString(section)));
    m_Grid->setRowCount(static_cast<int>(view.Rows.size()));
    for (int row = 0; row < m_Grid->rowCount(); ++row) {
        const TPstRow& r = view.Rows[static_cast<size_t>(row)];
        m_Grid->setVerticalHeaderItem(row, new QTableWidgetItem(QString::fromStdString(r.Key)));
        auto* item = new QTableWidgetItem(QString::fromStdString(r.Value));
        item->setBackground(Qt::yellow);
        m_Grid->setItem(row, 0, item);
    }
    // Rows can be inserted or deleted only in numbered sections.
    m_Grid->setContextMenuPolicy(m_Numbered ? Qt::ActionsContextMenu : Qt::NoContextMenu);
    m_Filling = false;
    m_Memo->setPlainText(QString::fromStdString(view.Memo));
}

void TfrmPstEdit::SalvaSezione()
{
    // A row without a header or cell item is stored with an empty key or value.
    std::vector<TPstRow> rows;
    for (int row = 0; row < m_Grid->rowCount(); ++row) {
        const QTableWidgetItem* header = m_Grid->verticalHeaderItem(row);
        const QTableWidgetItem* cell = m_Grid->item(row, 0);
        rows.push_back({header ? header->text().toStdString() : std::string(),
                        cell ? cell->text().toStdString() : std::string()});
    }
    // This changes the model in memory only; the file is written only by Save or Save As.
    m_Model->SaveSection(m_Section, m_Numbered, rows);
    m_Changed = false;
}

void TfrmPstEdit::SetChanged()
{
    m_Changed = true;
    sbtPstSave->setEnabled(true);
    sbtPstSaveAs->setEnabled(true);
    // Test stays off while edits are unsaved, because the test program loads the post from the
    // config folder, not from these edits.
    sbtPstTest->setEnabled(false);
}

void TfrmPstEdit::CellChanged()
{
    if (!m_Filling)
        SetChanged();
}

void TfrmPstEdit::mnuEdPstInsClick()
{
    if (!m_Numbered)
        return;
    // With no current row (-1), the row goes at the top. With row 2 current, the new empty row
    // takes index 2 and the old row 2 moves to 3.
    const int at = std::max(0, m_Grid->currentRow());
    m_Filling = true;
    m_Grid->insertRow(at);
    auto* item = new QTableWidgetItem;
    item->setBackground(Qt::yellow);
    m_Grid->setItem(at, 0, item);
    // The keys of a numbered section are renumbered from 1. For example, three rows after an
    // insert get "1", "2" and "3".
    for (int row = 0; row < m_Grid->rowCount(); ++row)
        m_Grid->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row + 1)));
    m_Filling = false;
    SetChanged();
}

void TfrmPstEdit::mnuEdPstDelClick()
{
    const int at = m_Grid->currentRow();
    if (!m_Numbered || at < 0)
        return;
    // The rows after the deleted one are renumbered the same way.
    m_Grid->removeRow(at);
    for (int row = 0; row < m_Grid->rowCount(); ++row)
        m_Grid->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row + 1)));
    SetChanged();
}

void TfrmPstEdit::sbtPstSaveClick()
{
    // Unsaved grid edits go into the model before it is written.
    if (m_Changed)
        SalvaSezione();
    std::string error;
    // After a failed write the buttons stay as they were, so the save can be tried again.
    if (!m_Model->Save(error)) {
        UserNotifier().ShowMessage(EMessageKind::Error, error, "");
        return;
    }
    sbtPstSave->setEnabled(false);
    sbtPstTest->setEnabled(true);
    // The global writer reloads its post so that later programs use the file just saved.
    GCodeWriter().LoadPst(m_ConfigFolder);
    // The state label judges the file again as it now stands on disk.
    ShowPostState(TIniFile(m_Model->FileName()));
}

void TfrmPstEdit::sbtPstSaveAsClick()
{
    if (m_Changed)
        SalvaSezione();
    TFileRequest request;
    request.Filters = {{"Pst files", {"pst"}}};
    request.Folder = PostFolder(m_ConfigFolder) + "/";
    // The dialog proposes the current post's name.
    request.FileName = m_PostName;
    request.DefaultSuffix = "pst";
    const std::string chosen = UserNotifier().AskSaveFileName(request);
    if (chosen.empty())
        return;
    // The saved file's name becomes the current post, which is loaded from
    // the posts folder only: a file anywhere else (or without the ".pst"
    // the loader adds) would leave the post loaded from a file that is not
    // there, or from an older one of the same name. Nothing is written.
    if (!IsPostFile(m_ConfigFolder, chosen)) {
        UserNotifier().ShowMessage(EMessageKind::Warning,
                                   LangFormat(LangText(LangKeys::String::PstSaveOutsideFolder),
                                              {PostFolder(m_ConfigFolder), chosen}),
                                   LangText(LangKeys::String::ErrorCaption));
        return;
    }
    std::string error;
    // If the write fails, the post name and the settings are left unchanged.
    if (!m_Model->SaveAs(chosen, error)) {
        UserNotifier().ShowMessage(EMessageKind::Error, error, "");
        return;
    }
    // For example, "/cfg/pst/laser2.pst" gives "laser2".
    m_PostName = std::filesystem::path(chosen).stem().string();
    // The current post from now on: whatever names it follows the settings.
    AppConfig().SetPst(m_PostName);
    // The group names the file the edits now go to.
    ShowPostName();
    ShowPostState(TIniFile(m_Model->FileName()));
    sbtPstTest->setEnabled(true);
}

void TfrmPstEdit::ShowPostName()
{
    // For example, the caption followed by " grbl".
    grpBtn->setTitle(PstText(LangKeys::PstEdit::grpBtn) + ' ' + QString::fromStdString(m_PostName));
}

void TfrmPstEdit::ShowPostState(const TIniFile& ini)
{
    // Judged as the loader judges it when the post is loaded.
    TPostProcessor post;
    post.LoadFromIni(ini, m_PostName, AppConfig().Unit);
    post.JudgeFile(ini.FileName(), ini.FileRead());
    // A file not read at all (UnreadFile set, no lacked sections) gets the not-read text.
    // Otherwise PostFileNotice decides, and an empty notice hides the label.
    const bool notRead = !post.UnreadFile.empty() && post.LackedSections.empty();
    const std::string text = notRead ? LangFormat(LangText(LangKeys::String::PstEditNotRead), {m_PostName, ini.FileName()})
                                     : post.PostFileNotice();
    m_State->setText(AnsiToQString(text));
    m_State->setVisible(!text.empty());
}

void TfrmPstEdit::SbtPstTestClick()
{
    // With no test program set, the button does nothing.
    if (!m_TestProgram)
        return;
    const std::string written = m_TestProgram(m_Cycle);
    QFile file(QString::fromStdString(written));
    // The memo shows the written program. An empty name or a file that cannot be opened leaves the
    // memo as it was.
    if (!written.empty() && file.open(QIODevice::ReadOnly))
        m_Memo->setPlainText(QString::fromUtf8(file.readAll()));
}
