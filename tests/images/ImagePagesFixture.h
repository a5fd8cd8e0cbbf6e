// A clean module state for the image pages and options tests: loaded, PluginDir in a temporary
// folder of its own, the simulated host reset, the thumbnail settings at their start values.
#pragma once

#include "HostChecks.h"
#include "IniFiles.h"
#include "ThumbFixtures.h"
#include "ThumbTool.h"
#include "TsxMain.h"
#include "TsxPlug.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <string>

class ImagePagesTest : public THostTest {
protected:
    void SetUp() override
    {
        THostTest::SetUp();
        ModuleLoad();
        PluginDir = Dir.Path.string() + "/";
    }
    void TearDown() override
    {
        delete TsxMainForm;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThumbSizeX = ThumbSizeY = 56;
        ThumbBufferKB = 4096;
        ThumbThreads = DefaultThumbThreads();
        GridColumns = 5;
        THostTest::TearDown();
    }

    TIniFile Ini() const { return TIniFile(PluginDir + "Quorrel.ini"); }
    // A folder below PluginDir, made with count small PNG files in it.
    std::string Folder(const std::string& name, int count = 0) const
    {
        const std::filesystem::path path = Dir.Path / name;
        std::filesystem::create_directories(path);
        for (int i = 0; i < count; ++i)
            Dir.Write(name + "/img" + std::to_string(i) + ".png", SolidPng(20, 10, {0, 128, 255}));
        return path.string();
    }

    TempFolder Dir;
};
