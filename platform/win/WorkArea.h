// The desktop work area: the part of the screen that windows may cover, without task bars.
// There is no desktop to ask on every platform, so it is a value set once: by the module's load
// from the screen when a toolkit runs, or by the host or a test. Windows only read it. Until it
// is set it is a common full-HD desktop less a 40-pixel task bar.
#pragma once

struct TWorkAreaRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TWorkAreaRect&, const TWorkAreaRect&) = default;
};

TWorkAreaRect GetDesktopWorkArea();
// An empty or inverted rectangle is refused: the work area keeps its value.
void SetDesktopWorkArea(const TWorkAreaRect& area);
