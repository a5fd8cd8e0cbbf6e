// swatchery lib ...: material library commands.
#include "Commands.h"

int LibCommand(const CommandArgs&)
{
    return UsageError();
}
