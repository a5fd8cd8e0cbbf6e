// A tree view: nodes with a text, a picture for the normal and the selected state, an owned
// payload and a plain value, in one column without header.
//
// Node texts are never edited in place. Pictures come from a lent image list. A left press
// selects the node under it; a right press selects it only with RightClickSelect. OnClick and
// OnKeyUp run after the tree's own handling, so OnClick sees the node the click selected. With
// DragMode Automatic a left-button drag makes the dragged node the selected one when it starts.
// Painting is always double-buffered (the window system composes every widget off screen);
// DoubleBuffered is kept for the form's sake.
#pragma once

#include "ControlEvents.h"

#include <QTreeWidget>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

class TImageList;
class TTreeView;

class TTreeNode : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    explicit TTreeNode(const QString& text);
    ~TTreeNode() override;

    QString Text() const { return text(0); }
    void SetText(const QString& text) { setText(0, text); }
    int ImageIndex() const { return ImageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return SelectedIndex_; }
    void SetSelectedIndex(int index);

    // A plain value that the node does not own, such as a host handle; 0 by default.
    std::intptr_t Value() const { return Value_; }
    void SetValue(std::intptr_t value) { Value_ = value; }

    // The node's own payload, released with the node (also when the tree is cleared). Payload<T>
    // is null when the node has none or one of another type.
    template <class T> void SetPayload(std::unique_ptr<T> payload)
    {
        Payload_.reset();
        if (payload)
            Payload_ = std::make_unique<THolderOf<T>>(std::move(payload));
    }
    template <class T> T* Payload() const
    {
        auto* holder = dynamic_cast<THolderOf<T>*>(Payload_.get());
        return holder ? holder->Value.get() : nullptr;
    }
    bool HasPayload() const { return Payload_ != nullptr; }

    TTreeNode* Parent() const { return static_cast<TTreeNode*>(parent()); }
    // Position among its siblings (top-level nodes among the top level).
    int Index() const;
    int Count() const { return childCount(); }
    TTreeNode* Item(int index) const { return static_cast<TTreeNode*>(child(index)); }
    TTreeView* TreeView() const;

    bool Expanded() const { return isExpanded(); }
    // One level, or the whole subtree with recurse.
    void Expand(bool recurse);
    void Collapse(bool recurse);
    // Removes the node with its subtree from the tree and releases them.
    void Delete();

    QVariant data(int column, int role) const override;

private:
    struct THolder {
        virtual ~THolder() = default;
    };
    template <class T> struct THolderOf : THolder {
        explicit THolderOf(std::unique_ptr<T> value) : Value(std::move(value)) {}
        std::unique_ptr<T> Value;
    };

    int ImageIndex_ = -1;
    int SelectedIndex_ = -1;
    std::intptr_t Value_ = 0;
    std::unique_ptr<THolder> Payload_;
};

// Selected node changed; Node is the new one or null.
using TTVChangedEvent = std::function<void(QObject* Sender, TTreeNode* Node)>;

class TTreeView : public QTreeWidget, public TControl {
    Q_OBJECT
    // Every node from the top: {"Text", "ImageIndex", "SelectedIndex", "Children"}.
    Q_PROPERTY(QVariantList Nodes READ Nodes)
    // Texts from the top-level node down to the selected node; empty without selection.
    Q_PROPERTY(QStringList SelectedPath READ SelectedPath)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(bool RightClickSelect READ RightClickSelect WRITE SetRightClickSelect)
    Q_PROPERTY(bool DoubleBuffered READ DoubleBuffered WRITE SetDoubleBuffered)
public:
    static constexpr int DefaultIndent = 19;

    explicit TTreeView(QWidget* parent);
    ~TTreeView() override;

    // Appends a node under parent, or at the top level when parent is null.
    TTreeNode* AddChild(TTreeNode* parent, const QString& text);
    // Removes every node, releasing their payloads.
    void Clear();
    int TopCount() const { return topLevelItemCount(); }
    TTreeNode* TopItem(int index) const { return static_cast<TTreeNode*>(topLevelItem(index)); }

    // Counted: repainting stays suspended until the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    void FullExpand() { expandAll(); }
    void FullCollapse() { collapseAll(); }

    TTreeNode* Selected() const;
    // Selects node (null: none) and makes it the current node.
    void SetSelected(TTreeNode* node);
    // The node on the row at client point (x, y), or null.
    TTreeNode* GetNodeAt(int x, int y) const;

    // Lent: the image list belongs to its window or module. Null shows no pictures.
    void SetImages(const TImageList* images);
    const TImageList* Images() const { return Images_; }

    int Indent() const { return indentation(); }
    void SetIndent(int indent) { setIndentation(indent); }
    bool RightClickSelect() const { return RightClickSelect_; }
    void SetRightClickSelect(bool on) { RightClickSelect_ = on; }
    bool DoubleBuffered() const { return DoubleBuffered_; }
    void SetDoubleBuffered(bool on) { DoubleBuffered_ = on; }

    TTVChangedEvent OnChange;

    QVariantList Nodes() const;
    QStringList SelectedPath() const;
    // The node's row in widget coordinates, clipped to what is shown; empty when the node does
    // not exist or is not visible. At each level the first child with the text is taken.
    Q_INVOKABLE QRect NodeRect(const QStringList& textPath) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void DragStarting(QPoint pressPos) override;

private:
    TTreeNode* FindPath(const QStringList& textPath) const;
    bool TakesPress(const QMouseEvent* event) const;

    QMetaObject::Connection Changes_; // selection changes to OnChange
    const TImageList* Images_ = nullptr;
    int UpdateCount_ = 0;
    bool RightClickSelect_ = false;
    bool DoubleBuffered_ = false;
};

// Suspends a tree's repainting for a scope, also when the scope is left by an exception.
class TTreeUpdateLock {
public:
    explicit TTreeUpdateLock(TTreeView& tree) : Tree_(tree) { Tree_.BeginUpdate(); }
    ~TTreeUpdateLock() { Tree_.EndUpdate(); }
    TTreeUpdateLock(const TTreeUpdateLock&) = delete;
    TTreeUpdateLock& operator=(const TTreeUpdateLock&) = delete;

private:
    TTreeView& Tree_;
};
