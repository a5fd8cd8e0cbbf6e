/*
 * Runs the host program as a separate process from a private folder and judges it by its exit
 * code, its snapshot picture and where its settings file lands.
 */
#include "IniFiles.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The host application in a program folder of its own: the module's settings file goes into
// that folder, whatever the current directory, and the snapshot shows the tool window.
TEST(HostApplication, SnapshotRunUsesTheHostsProgramFolder)
{
    // The process id keeps parallel runs apart, and remove_all clears what an earlier run with the
    // same id left behind.
    const fs::path dir = fs::temp_directory_path() / ("host-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "elsewhere");
    for (const char* file : {SWATCHERY_HOST_FILE, SWATCHERY_MODULE_FILE, SWATCHERY_TSXAPI_FILE})
        fs::copy_file(file, dir / fs::path(file).filename());

    // Starting from "elsewhere" makes a settings file written relative to the current directory
    // show up there. The offscreen platform needs no display.
    const std::string command = "cd '" + (dir / "elsewhere").string() +
                                "' && QT_QPA_PLATFORM=offscreen '" + (dir / "tsxhost").string() +
                                "' --snapshot '" + (dir / "snap.png").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const QImage snapshot(QString::fromStdString((dir / "snap.png").string()));
    EXPECT_EQ(snapshot.size(), QSize(302, 493));
    const TIniFile ini((dir / "Quorrel.ini").string());
    // The default of -1 makes a missing key fail instead of passing for page 0.
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Page", -1), 0);
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "Quorrel.ini"));

    const std::string usage = "'" + (dir / "tsxhost").string() + "' --bogus 2>/dev/null";
    // std::system returns a wait status, from which WEXITSTATUS takes the exit code: 2 for an
    // unknown option, 1 for a missing module.
    EXPECT_EQ(WEXITSTATUS(std::system(usage.c_str())), 2);
    const std::string missing = "QT_QPA_PLATFORM=offscreen '" + (dir / "tsxhost").string() +
                                "' --module '" + (dir / "none.tsx").string() + "' 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 1);
    fs::remove_all(dir);
}

} // namespace
