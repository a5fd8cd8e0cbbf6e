// The settings file "Quorrel.ini" in PluginDir: its sections, keys and defaults.
//
// Every window opens the file for its own load or save pass (TIniFile reads and writes key by
// key). The save pass, run by the main window's SaveState, goes in this order:
//   1. the main window: Left, Top, Width, Height (only while its state is normal), MatExplore,
//      ImageExplore, Page;
//   2. the material pages: MatSize, MatDir; section "Sw4 Material Pages" erased and rewritten;
//      for each material page its section "Sw4 <page>" erased and rewritten;
//   3. the image pages: Thumb Timer (ms), Thumb Buffer (kb), ThumbSizeX, ThumbSizeY,
//      Thumb Threads, ImageDir; section "Sw4 Image Pages" erased and rewritten.
// A key or value the file cannot hold is skipped and the pass goes on; a write the file system
// refuses ends the pass with ESettingsFileError naming the file.
#pragma once

#include <cstdint>
#include <string>

namespace Settings {

constexpr const char* FileName = "Quorrel.ini";

// Section of the single keys.
constexpr const char* MainSection = "Swatchery 4";
constexpr const char* KeyLeft = "Left";
constexpr const char* KeyTop = "Top";
constexpr const char* KeyWidth = "Width";
constexpr const char* KeyHeight = "Height";
constexpr const char* KeyMatExplore = "MatExplore";
constexpr const char* KeyImageExplore = "ImageExplore";
constexpr const char* KeyPage = "Page";
constexpr const char* KeyMatSize = "MatSize";
constexpr std::int32_t DefaultMatSize = 28;
constexpr const char* KeyMatDir = "MatDir"; // default: PluginDir
constexpr const char* KeyThumbTimer = "Thumb Timer (ms)";
constexpr std::int32_t DefaultThumbTimer = 1;
constexpr const char* KeyThumbBuffer = "Thumb Buffer (kb)";
constexpr std::int32_t DefaultThumbBuffer = 4096;
constexpr const char* KeyThumbSizeX = "ThumbSizeX";
constexpr std::int32_t DefaultThumbSizeX = 56;
constexpr const char* KeyThumbSizeY = "ThumbSizeY";
constexpr std::int32_t DefaultThumbSizeY = 56;
// Worker threads making thumbnails; default DefaultThumbThreads() (the cores less one, at most 4).
constexpr const char* KeyThumbThreads = "Thumb Threads";
constexpr const char* KeyImageDir = "ImageDir"; // default: the Images explorer's folder

// One key per material page in page order, each with this value.
constexpr const char* MaterialPagesSection = "Sw4 Material Pages";
constexpr const char* MaterialPageValue = "Page";
constexpr const char* DefaultMaterialPage = "Default";
// "Sw4 " + page name: one key per library of the page (its full path), values empty.
constexpr const char* PageSectionPrefix = "Sw4 ";
// One key per image page in page order: page name = folder.
constexpr const char* ImagePagesSection = "Sw4 Image Pages";
constexpr const char* DefaultImagePage = "Textures";

// PluginDir followed by the file name.
std::string FilePath();

} // namespace Settings
