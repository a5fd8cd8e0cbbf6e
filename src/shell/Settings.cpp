/*
 * Builds the settings path by plain concatenation, so PluginDir must end in a separator.
 */
#include "Settings.h"

#include "TsxPlug.h"

std::string Settings::FilePath()
{
    return PluginDir + FileName;
}
