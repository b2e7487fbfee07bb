// A fresh start of the program, as it starts itself: the drawing commands
// show their prompt in the status line from the first one on, before any
// language is chosen in the settings.

#include "app/frmMain.h"
#include "app/mainwin/StatusLabel.h"
#include "core/settings/CADPrompts.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "tests/gl/MainWindowDriver.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace FirstStartPromptsTest {

using namespace LangKeys::String;

// The status bar's notice in the window as it stands (default size): the
// prompt whole, or its start cut at the right with an ellipsis, and drawn
// as a plain label draws that text.
void ExpectShownFromItsStart(const TfrmMain& window, const QString& prompt)
{
    auto* label = dynamic_cast<TStatusLabel*>(&kbtest::Child<QLabel>(window, "StatusBarMess"));
    ASSERT_NE(label, nullptr);
    const QString shown = label->ShownText();
    const QString ellipsis(QChar(0x2026));
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    if (metrics.horizontalAdvance(prompt) <= room) {
        EXPECT_EQ(shown, prompt);
    } else {
        ASSERT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
        EXPECT_TRUE(prompt.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), room);
        EXPECT_EQ(label->toolTip(), prompt);
    }
    // The prompt's first word is there to read.
    EXPECT_TRUE(shown.startsWith(prompt.section(QLatin1Char(' '), 0, 0))) << shown.toStdString();

    QLabel plain;
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.setAlignment(label->alignment());
    plain.setText(shown);
    plain.resize(label->size());
    const auto picture = [](QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_EQ(picture(*label), picture(plain)) << shown.toStdString();
}

TEST(FirstStartPrompts, CommandsPromptFromTheFirstStart)
{
    // What an earlier start in this process loaded goes: a new process has
    // no prompts until the program loads them.
    CADPrompts.fill(std::string());
    kbtest::TTempDir config;
    kbtest::TRecordingNotifier notifier;
    kbtest::TMainWindowDriver driver((config.Path() / "Kestrabel 3").string(), "");
    ASSERT_TRUE(driver.Ready());
    TfrmMain& window = driver.Program().MainWindow();
    const auto shows = [&window](std::string_view key) {
        const std::string wanted = LangText(key);
        EXPECT_FALSE(wanted.empty()) << key;
        const bool shown = QTest::qWaitFor([&] { return window.StatusMessage().toStdString() == wanted; }, 5000);
        EXPECT_TRUE(shown) << "shown: " << window.StatusMessage().toStdString() << "; wanted: " << wanted;
        ExpectShownFromItsStart(window, QString::fromStdString(wanted));
    };

    driver.Key(Qt::Key_F4); // Line
    shows(PromptDrawPoints);
    driver.Key(Qt::Key_Escape);
    for (const char* command : {"mnuFillet", "mnuTrim"}) {
        SCOPED_TRACE(command);
        auto& action = kbtest::Child<QAction>(window, command);
        action.trigger();
        shows(PromptSelectOne);
        driver.Key(Qt::Key_Escape);
    }
}

} // namespace FirstStartPromptsTest
