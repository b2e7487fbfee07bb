// A fresh start of the program, as it starts itself: the drawing commands
// show their prompt in the status line from the first one on, before any
// language is chosen in the settings.

#include "app/frmMain.h"
#include "core/settings/CADPrompts.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "tests/gl/MainWindowDriver.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace FirstStartPromptsTest {

using namespace LangKeys::String;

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
