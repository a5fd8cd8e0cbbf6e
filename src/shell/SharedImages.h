// Image lists that several windows share. They exist once per loaded module, independently of
// the windows: made on first use, so they are there before any window that lends them to its
// controls, and released when the module unloads, after the windows. Windows never own them.
#pragma once

#include "ImgList.h"

struct TSharedImageLists {
    // The main window's tool bar pictures, also used by the windows on its pages.
    TImageList ImageList1{16, 16};
    // The surface tree's node pictures (the surface tool's ImageList1), also the shader browser's.
    TImageList SurfaceNodes{16, 16};
};

TSharedImageLists& SharedImageLists();
// Called by the module's unload once no window is left.
void ReleaseSharedImageLists();

// The pictures of ImageList1, drawn by our code, in picture index order.
void AddToolBarPictures(TImageList& images);
