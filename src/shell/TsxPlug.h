// The module as the host sees it: the four entry points, the extension record, the module state,
// the window base of every floating window, and the load and unload sequences.
#pragma once

#include "Forms.h"

#include <cstdint>
#include <string>

#define SWATCHERY_EXPORT extern "C" __attribute__((visibility("default")))

// Folder of the host process's executable, with its trailing separator.
extern std::string PluginDir;
// What ShowTool returns and the host receives from tsxOnLeftClick.
extern std::int32_t ShowResult;
// Second argument of the latest tsxGetData.
extern std::int32_t HostExtensionId;
// Set when unloading begins.
extern bool Unloading;

// The extension record tsxGetData fills: two NUL-terminated 32-byte texts, then (after 32
// bytes the module leaves alone) the bitmap resource number and a 1, little-endian.
namespace ExtensionInfo {
constexpr std::size_t NameOffset = 0;
constexpr std::size_t AuthorOffset = 32;
constexpr std::size_t TextSize = 32;
constexpr std::size_t BitmapIdOffset = 96;
constexpr std::size_t FlagOffset = 98;
constexpr std::size_t RecordSize = 100;
constexpr const char* Name = "Plugwright Tsx";
constexpr const char* Author = "Quorrelworks";
constexpr std::uint16_t BitmapId = 101;
constexpr std::uint16_t Flag = 1;
} // namespace ExtensionInfo

void FillExtensionInfo(std::uint8_t* record);

// Base of every window that floats over the host: the host's main view is its owner window,
// so it stays above the view and belongs to it.
class TTsxFormBase : public TForm {
    Q_OBJECT
public:
    TTsxFormBase();

    virtual void SaveState() {}
    // Reads ShowResult, shows the window and returns the value read.
    virtual std::int32_t ShowTool();
    virtual void HideTool();
    virtual void RightClickTool() {}

protected:
    void showEvent(QShowEvent* event) override;
};

// The host's main view as a widget; null when the host has none or it is not one of this
// process's widgets.
QWidget* HostMainView();

// Both run by themselves when the module is loaded and unloaded (in a program that links the
// module's code, at its start and exit).
// Load: ShowResult := 0, PluginDir from the executable and the desktop work area from the
// screen (the main window's start-up), then the x87 control word (the window base's start-up). Also resets Unloading and the latest
// extension id, so that a test can run the sequence more than once.
void ModuleLoad();
// Unload: Unloading := true; SaveState of the main window; the extension texts released; the
// remaining windows destroyed (the main window's destroy step saves again); PluginDir last.
void ModuleUnload();

SWATCHERY_EXPORT void tsxGetData(void* record, std::int32_t extensionId);
SWATCHERY_EXPORT std::int32_t tsxOnLeftClick();
SWATCHERY_EXPORT void tsxDeactivate();
SWATCHERY_EXPORT void tsxOnRightClick();
