#include "SharedImages.h"

#include <memory>

namespace {

std::unique_ptr<TSharedImageLists> Lists;

} // namespace

TSharedImageLists& SharedImageLists()
{
    if (!Lists) {
        Lists = std::make_unique<TSharedImageLists>();
        AddToolBarPictures(Lists->ImageList1);
    }
    return *Lists;
}

void ReleaseSharedImageLists()
{
    Lists.reset();
}
