// A clean module state for each test: loaded, with PluginDir in a temporary folder, the
// simulated host reset, and no main window.
#pragma once

#include "HostChecks.h"
#include "IniFiles.h"
#include "SimHost.h"
#include "TsxMain.h"
#include "TsxPlug.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

class ShellTest : public THostTest {
protected:
    void SetUp() override
    {
        THostTest::SetUp();
        ModuleLoad();
        Dir = std::filesystem::temp_directory_path() /
              ("shell-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        PluginDir = Dir.string() + "/";
    }
    void TearDown() override
    {
        delete TsxMainForm;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::filesystem::remove_all(Dir);
        THostTest::TearDown();
    }

    TIniFile Ini() const { return TIniFile(PluginDir + "Quorrel.ini"); }
    // The main window through the host's left click.
    TTsxMainForm& Open()
    {
        EXPECT_EQ(tsxOnLeftClick(), 0);
        return *TsxMainForm;
    }

    std::filesystem::path Dir;
};

// The outer bounds of form once the window manager has framed it and it has its bounds.
inline QRect PlacedFrame(const TForm& form)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Placed(); }, 5000)) << "never placed";
    return form.frameGeometry();
}
