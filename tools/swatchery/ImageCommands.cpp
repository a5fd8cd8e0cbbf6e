// swatchery image ...: image and thumbnail commands.
#include "Commands.h"

int ImageCommand(const CommandArgs&)
{
    return UsageError();
}
