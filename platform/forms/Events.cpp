/*
 * Runs event handlers behind a catch-all that turns exceptions into a false result, and builds the
 * shift state passed to them.
 */
#include "Events.h"

#include <cstdio>
#include <exception>

bool Dispatch(const char* handlerName, const std::function<void()>& handler)
{
    // An unset handler counts as success; calling an empty std::function would throw.
    if (!handler)
        return true;
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Swatchery4: %s: %s\n", handlerName, e.what());
    } catch (...) {
        std::fprintf(stderr, "Swatchery4: %s: unknown failure\n", handlerName);
    }
    return false;
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    // Double stays false, since neither argument tells of a double click.
    shift.Shift = modifiers.testFlag(Qt::ShiftModifier);
    shift.Alt = modifiers.testFlag(Qt::AltModifier);
    shift.Ctrl = modifiers.testFlag(Qt::ControlModifier);
    shift.Left = buttons.testFlag(Qt::LeftButton);
    shift.Right = buttons.testFlag(Qt::RightButton);
    shift.Middle = buttons.testFlag(Qt::MiddleButton);
    return shift;
}
