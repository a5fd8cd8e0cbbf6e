// The one in-process drag behind TControl::BeginDrag, Dragging and EndDrag.
//
// Only one drag runs at a time. While it runs, an application-wide filter takes the mouse:
// moves find the target and ask it (OnDragOver), a release drops or ends, Escape cancels. The
// override cursor shows whether the target under the pointer accepts.
#pragma once

#include <QPoint>

class TControl;

namespace DragDrop {

// Begins a drag of source, at once or once the pointer has moved threshold pixels.
void Begin(TControl* source, bool immediate, int threshold);
bool IsSource(const TControl* control);
// Ends source's drag: with drop, on the target when it accepted; otherwise cancelled.
void End(TControl* source, bool drop);
// A control going away: it is no longer source or target.
void Forget(const TControl* control);
// The pointer's screen position and the buttons held, as the controls' mouse events report
// them; a drag starts from there. A drag begun with a button held ends when a move comes
// without any (the release went elsewhere): cancelled, or for one still below its threshold
// simply forgotten.
void NotePointer(QPoint global, Qt::MouseButtons buttons);

} // namespace DragDrop
