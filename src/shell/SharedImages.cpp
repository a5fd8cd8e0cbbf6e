#include "SharedImages.h"

#include "SurfacePictures.h"

#include <memory>
#include <utility>

namespace {

// A plain pointer, owned through the functions below: it has no destructor of its own, so it is
// still there when the module's unload runs at program exit, whatever the order in which the
// program's static objects go.
TSharedImageLists* Lists = nullptr;

} // namespace

TSharedImageLists& SharedImageLists()
{
    if (!Lists) {
        auto lists = std::make_unique<TSharedImageLists>();
        AddToolBarPictures(lists->ImageList1);
        AddSurfaceNodePictures(lists->SurfaceNodes);
        Lists = lists.release();
    }
    return *Lists;
}

void ReleaseSharedImageLists()
{
    const std::unique_ptr<TSharedImageLists> released(std::exchange(Lists, nullptr));
}
