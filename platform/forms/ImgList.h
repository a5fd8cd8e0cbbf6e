// An image list: pictures of one size, drawn by index. The pictures are our own, made by the
// windows' code; the list draws them normally or greyed for a disabled control.
#pragma once

#include <QImage>

#include <span>
#include <vector>

class QPainter;

class TImageList {
public:
    TImageList(int width = 16, int height = 16) : Width_(width), Height_(height) {}

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    int Count() const { return static_cast<int>(Pictures_.size()); }

    // Adds a picture, scaled to the list's size when it has another; returns its index.
    int Add(const QImage& picture);
    // Draws one picture per function, in order, each on a transparent picture of the list's
    // size with antialiasing on, and adds them.
    using TDrawPicture = void (*)(QPainter&);
    void AddDrawn(std::span<const TDrawPicture> draws);
    // An empty image for an index outside the list.
    QImage Picture(int index) const;
    // Draws picture index with its top-left corner at (x, y); nothing for an index outside.
    void Draw(QPainter& painter, int x, int y, int index, bool enabled = true) const;

private:
    int Width_;
    int Height_;
    std::vector<QImage> Pictures_;
};
