/*
 * Keeps one rectangle for all callers, handed out by copy and replaced whole.
 */
#include "WorkArea.h"

namespace {

TWorkAreaRect WorkArea{0, 0, 1920, 1040};

} // namespace

TWorkAreaRect GetDesktopWorkArea()
{
    return WorkArea;
}

void SetDesktopWorkArea(const TWorkAreaRect& area)
{
    if (area.Width() > 0 && area.Height() > 0)
        WorkArea = area;
}
