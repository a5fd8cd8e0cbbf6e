/*
 * Exercises the module's entry points in two ways. The ShellTest cases call them inside this
 * program, where TsxMainForm, PluginDir and Unloading can be read and set directly. The
 * LoadedModule cases open the built module with dlopen and see it only through its exported
 * functions, its windows and its settings file. The order of calls matters in both: the first left
 * click makes the window, deactivating hides it, and unloading saves the settings before it lets
 * go of the state. Tests that load the real module therefore hold a TKeptSettings until after it
 * is closed.
 */
#include "ShellFixture.h"

#include "FileUtils.h"
#include "Fpu.h"
#include "PngWriter.h"
#include "SysUtils.h"

#include <QTest>
#include <QWindow>

#include <array>
#include <cstring>
#include <dlfcn.h>
#include <fstream>

namespace {

TEST_F(ShellTest, GetDataFillsTheRecordAndLeavesTheGapAlone)
{
    std::array<std::uint8_t, 100> record;
    // A known filler lets the checks tell a byte the call left alone from one it set to zero.
    record.fill(0xAA);
    tsxGetData(record.data(), 7);
    EXPECT_EQ(HostExtensionId, 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(&record[0]), "Plugwright Tsx");
    EXPECT_STREQ(reinterpret_cast<const char*>(&record[32]), "Quorrelworks");
    // The texts start at 0 and 32, the record's last four bytes hold numbers, and bytes 64 to 95
    // between them must still hold the filler.
    for (std::size_t i = 64; i < 96; ++i)
        ASSERT_EQ(record[i], 0xAA) << "byte " << i;
    EXPECT_EQ(record[96], 101);
    EXPECT_EQ(record[97], 0);
    EXPECT_EQ(record[98], 1);
    EXPECT_EQ(record[99], 0);
    tsxGetData(record.data(), 12); // the latest id is kept
    EXPECT_EQ(HostExtensionId, 12);
    tsxGetData(nullptr, 3); // no record: nothing to fill, nothing thrown
    EXPECT_EQ(HostExtensionId, 3);
}

TEST_F(ShellTest, RightClickAndDeactivateBeforeAnyLeftClickDoNothing)
{
    tsxOnRightClick();
    tsxDeactivate();
    EXPECT_EQ(TsxMainForm, nullptr);
    // Neither call may build the window, as destroying one would save and leave a settings file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(PluginDir + "Quorrel.ini"));
}

TEST_F(ShellTest, LeftClicksKeepOneWindowAndReturnZero)
{
    EXPECT_EQ(tsxOnLeftClick(), 0);
    TTsxMainForm* first = TsxMainForm;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    tsxOnRightClick(); // no visible effect
    EXPECT_TRUE(first->isVisible());
    // Deactivating hides the window but keeps the object, so the next click has to show the same
    // pointer again.
    tsxDeactivate();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(tsxOnLeftClick(), 0);
    EXPECT_EQ(tsxOnLeftClick(), 0);
    EXPECT_EQ(TsxMainForm, first);
    EXPECT_TRUE(first->isVisible());
    int mainWindows = 0;
    // Qt lists hidden top-level windows too, so a second form would be found here even if
    // TsxMainForm still pointed to the first.
    for (QWidget* w : QApplication::topLevelWidgets())
        mainWindows += dynamic_cast<TTsxMainForm*>(w) ? 1 : 0;
    EXPECT_EQ(mainWindows, 1);
}

TEST_F(ShellTest, DeactivateAfterUnloadingBeganDoesNothing)
{
    TTsxMainForm& form = Open();
    // The flag alone decides here: the window exists and is visible, yet the call that would
    // normally hide it must leave it as it is.
    Unloading = true;
    tsxDeactivate();
    EXPECT_TRUE(form.isVisible());
    Unloading = false;
}

TEST_F(ShellTest, ClosingDestroysTheWindowAndTheNextClickBuildsANewOne)
{
    QPointer<TTsxMainForm> first = &Open();
    first->close();
    // Closing leaves the deletion to a posted event, and no event loop is running in the test to
    // deliver it. Sending it by hand makes the destruction happen before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(TsxMainForm, nullptr);
    EXPECT_TRUE(Ini().SectionExists("Swatchery 4")); // its destroy step saved
    EXPECT_EQ(tsxOnLeftClick(), 0);
    EXPECT_NE(TsxMainForm, nullptr);
}

TEST_F(ShellTest, LoadSetsTheStateAndUnloadSavesIntoPluginDirBeforeReleasingIt)
{
    // Both values differ from what ModuleLoad should leave, so the checks after it show that it
    // really writes them.
    ShowResult = 5;
    Set8087CW(0x027F);
    ModuleLoad();
    EXPECT_EQ(ShowResult, 0);
    EXPECT_EQ(PluginDir, ExecutableFolder());
    EXPECT_EQ(PluginDir.back(), '/');
    EXPECT_EQ(Get8087CW() & ~0x0040, Default8087CW & ~0x0040); // bit 6 is reserved

    // Points the save at the test's own folder, so that unloading does not write beside the
    // program.
    PluginDir = Dir.string() + "/";
    TTsxMainForm& form = Open();
    form.PageControl->SetActivePageIndex(2);
    // It has no parent, so nothing but the unload will free it; the QPointer turns null when that
    // has happened.
    QPointer<TTsxFormBase> viewer = new TTsxFormBase; // another floating window of the module
    viewer->show();
    // Read now, because the unload destroys the form.
    const int width = form.Width();
    ModuleUnload();
    EXPECT_TRUE(Unloading);
    EXPECT_EQ(TsxMainForm, nullptr);
    EXPECT_TRUE(viewer.isNull());
    EXPECT_TRUE(PluginDir.empty());
    tsxDeactivate(); // with nothing left, still nothing happens
    const TIniFile ini((Dir / "Quorrel.ini").string());
    // PluginDir was empty by the end of the unload, so finding the values in Dir shows that the
    // save came first. The default of -1 cannot be mistaken for a saved page or width.
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Page", -1), 2);
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Width", -1), width);
}

TEST_F(ShellTest, TheHostsMainViewOwnsTheWindow)
{
    QWidget view;
    view.resize(400, 300);
    view.show();
    SimHost::SetMainViewHwnd(static_cast<tsxHWND>(view.winId()));
    TTsxMainForm& form = Open();
    ASSERT_NE(form.windowHandle(), nullptr);
    // The owner is set as the transient parent of the native window, which leaves the form a
    // top-level window and not a child inside the view.
    EXPECT_EQ(form.windowHandle()->transientParent(), view.windowHandle());
    EXPECT_TRUE(form.isWindow());
    // The old form goes first, so that the next Open has to build one under the changed host view.
    delete TsxMainForm;
    // A view the host has not registered, or one that is gone: no owner, still a window.
    SimHost::SetMainViewHwnd(0x7FFFFFF0u);
    EXPECT_EQ(HostMainView(), nullptr);
    QWindow* own = Open().windowHandle();
    // A form without a native window counts as having no owner, which avoids using a null pointer.
    EXPECT_EQ(own ? own->transientParent() : nullptr, nullptr);
    SimHost::SetMainViewHwnd(0);
}

TEST_F(ShellTest, AFailingSaveNamesTheFileAndDoesNotStopClosing)
{
    // This folder is not created, so the settings file cannot be written there.
    PluginDir = (Dir / "missing").string() + "/";
    QPointer<TTsxMainForm> form = &Open();
    try {
        form->SaveState();
        // Reached only when SaveState does not throw; without it a swallowed error would let the
        // test pass.
        ADD_FAILURE() << "no error";
    } catch (const ESettingsFileError& e) {
        EXPECT_NE(std::string(e.what()).find(PluginDir + "Quorrel.ini"), std::string::npos);
    }
    // Closing saves as well and meets the same error, which must not keep the window from being
    // destroyed.
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    ModuleUnload(); // nothing left to save: no error either
}

// The module's resources as the host application reads them.
void CheckResources(const void* (*resource)(std::int32_t, std::int32_t, std::uint32_t*))
{
    // Starts as neither zero nor a right size, so the check below shows that the call wrote it.
    std::uint32_t size = 99;
    const auto* text = static_cast<const char*>(resource(6, 1, &size));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Swatchery 4 Beta from Quorrelworks");
    // The size counts the terminating zero: 34 characters give 35.
    EXPECT_EQ(size, std::strlen(text) + 1);

    const auto* dib = static_cast<const std::uint8_t*>(resource(2, 101, &size));
    ASSERT_NE(dib, nullptr);
    // Reads a little-endian number from its highest byte down, shifting by 8 bits each time: the
    // bytes 28 00 00 00 give 40.
    auto le = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | dib[at + static_cast<std::size_t>(i)];
        return v;
    };
    // The picture starts with its 40-byte bitmap header and no file header before it. The offsets
    // read are header size, width, height, bits per pixel and compression.
    EXPECT_EQ(le(0, 4), 40u);
    EXPECT_EQ(le(4, 4), 34u);
    EXPECT_EQ(le(8, 4), 34u);
    EXPECT_EQ(le(14, 2), 8u);
    EXPECT_EQ(le(16, 4), 0u); // uncompressed
    // Each row of 34 one-byte pixels is padded to 36, a multiple of 4. Header, 256 palette entries
    // of 4 bytes and 34 rows make 40 + 1024 + 1224 = 2288.
    EXPECT_EQ(size, 40u + 256 * 4 + 36 * 34);
    // Our own picture: the corner shows the button face, the middle something else.
    const std::uint8_t* pixels = dib + 40 + 1024;
    // Steps by the padded row length: 17 * 36 + 17 = 629 is column 17 of row 17.
    EXPECT_NE(pixels[0], pixels[17 * 36 + 17]);

    // An id that is not there gives null and sets the size to zero. An unknown type gives null
    // too, and the size pointer may itself be null.
    EXPECT_EQ(resource(2, 102, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(resource(3, 1, nullptr), nullptr);
}

// The real module's PluginDir is this program's folder: a settings file that may be there is
// kept aside while a test loads the module, and put back after it.
class TKeptSettings {
public:
    // Members are initialised in the order they are declared, before the constructor's body.
    // Backup_ and Had_ need Path, and Had_ must look for the file before the body moves it away.
    const std::string Path = ExecutableFolder() + "Quorrel.ini";
    TKeptSettings()
    {
        if (Had_)
            std::filesystem::rename(Path, Backup_);
    }
    ~TKeptSettings()
    {
        // Takes away what the module wrote, so the old file can have its name back. Removing a
        // file that is not there is no error.
        std::filesystem::remove(Path);
        if (Had_)
            std::filesystem::rename(Backup_, Path);
    }

private:
    // The process id keeps two runs of this program from sharing a backup name.
    const std::string Backup_ = Path + ".keep-" + std::to_string(::getpid());
    const bool Had_ = std::filesystem::exists(Path);
};

// The real module, loaded as the host application loads it.
TEST(LoadedModule, RunsThroughTheHostsSequence)
{
    const TKeptSettings kept;
    const std::string& settings = kept.Path;

    SimHost::Reset();
    ASSERT_EQ(TsxMainForm, nullptr); // only the loaded module's window is about
    // RTLD_NOW resolves the module's symbols here, so a missing function fails at this line with
    // dlerror's text and not at some later call.
    void* module = dlopen(SWATCHERY_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using TGetData = void (*)(void*, std::int32_t);
    using TLeftClick = std::int32_t (*)();
    using TVoid = void (*)();
    using TResource = const void* (*)(std::int32_t, std::int32_t, std::uint32_t*);
    auto getData = reinterpret_cast<TGetData>(dlsym(module, "tsxGetData"));
    auto leftClick = reinterpret_cast<TLeftClick>(dlsym(module, "tsxOnLeftClick"));
    auto deactivate = reinterpret_cast<TVoid>(dlsym(module, "tsxDeactivate"));
    auto rightClick = reinterpret_cast<TVoid>(dlsym(module, "tsxOnRightClick"));
    auto resource = reinterpret_cast<TResource>(dlsym(module, "ModuleGetResource"));
    ASSERT_TRUE(getData && leftClick && deactivate && rightClick && resource);
    // With no unload function to call by name, the unloading has to run inside dlclose; the
    // settings read at the end show that it did.
    EXPECT_EQ(dlsym(module, "ModuleLoad"), nullptr); // nothing else is exported

    std::array<std::uint8_t, 100> record{};
    getData(record.data(), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data()), "Plugwright Tsx");
    CheckResources(resource);

    // The module's own form pointer is out of reach, so its windows are found by title among the
    // top-level widgets of the QApplication it shares with this program.
    auto moduleWindows = [] {
        std::vector<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Swatchery 4.0b15")
                found.push_back(w);
        return found;
    };
    rightClick();
    deactivate();
    EXPECT_TRUE(moduleWindows().empty());
    EXPECT_EQ(leftClick(), 0);
    EXPECT_EQ(leftClick(), 0);
    ASSERT_EQ(moduleWindows().size(), 1u);
    QWidget* window = moduleWindows()[0];
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(302, 493));
    // The saved Width is the outer one, with the window's frame included. It is read before
    // dlclose destroys the window.
    const int outerWidth = window->frameGeometry().width();
    deactivate();
    EXPECT_FALSE(window->isVisible());

    ASSERT_EQ(dlclose(module), 0);
    // A window left behind would run code that is no longer loaded.
    EXPECT_TRUE(moduleWindows().empty());
    const TIniFile ini(settings);
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Page", -1), 0);
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Width", -1), outerWidth);
}

int ThreadCount()
{
    // Linux keeps one entry here for each thread of this process, so the count includes the test's
    // own threads and Qt's.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator{}));
}

// Unloading while the thumbnail workers are in the middle of large pictures: the module waits
// for them (at most one picture each) before its code goes, and nothing is left running.
TEST(LoadedModule, UnloadsWhileThumbnailsAreMadeOnWorkers)
{
    const TKeptSettings kept;
    const std::string folder = ExecutableFolder() + "unload-pictures-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    TPngWriteSpec picture;
    picture.Width = 1600;
    picture.Height = 1200;
    // 1600 * 1200 * 3 is 5,760,000 bytes for each picture, enough work to keep a worker busy when
    // the module is closed. The cast makes the product a size_t.
    picture.Rows.assign(std::size_t(picture.Width) * picture.Height * 3, 90);
    const std::vector<std::uint8_t> png = EncodePng(picture);
    // Twelve pictures for four workers make three rounds, so the short wait below is not meant to
    // see them all done.
    for (int i = 0; i < 12; ++i)
        std::ofstream(folder + "/p" + std::to_string(i) + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    {
        // The values must be in the file before the module is opened, and the block ends this
        // TIniFile's life before that.
        TIniFile ini(kept.Path);
        ini.WriteString("Swatchery 4", "ImageDir", folder);
        ini.WriteInteger("Swatchery 4", "Thumb Threads", 4);
    }

    SimHost::Reset();
    const int threadsBefore = ThreadCount();
    void* module = dlopen(SWATCHERY_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto leftClick = reinterpret_cast<std::int32_t (*)()>(dlsym(module, "tsxOnLeftClick"));
    ASSERT_NE(leftClick, nullptr);
    EXPECT_EQ(leftClick(), 0); // the window shows the folder, and the workers start on it
    // Without a wait, dlclose could come before any worker had started on a picture.
    QTest::qWait(30);
    const int threadsLoaded = ThreadCount(); // the workers and Qt's own, which stay
    EXPECT_GE(threadsLoaded, threadsBefore + 4);
    ASSERT_EQ(dlclose(module), 0);
    // Compared with the loaded count because Qt's threads stay. With 3 threads before, 4 workers
    // and 1 of Qt's, the 8 must fall to 4 or fewer.
    EXPECT_LE(ThreadCount(), threadsLoaded - 4);
    std::filesystem::remove_all(folder);
}

} // namespace
