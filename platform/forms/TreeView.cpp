/*
 * Builds a one-column tree on Qt's item tree, whose items are cast back to TTreeNode without a
 * check, so nodes of that type are the only ones that may be added. A node keeps its picture
 * indexes and composes its icon in data() from the tree's lent image list when the view asks for
 * it. Qt's selection signal feeds OnChange, so a selection made by mouse, key or code is reported
 * along one path. The mouse overrides decide which presses Qt gets to handle, and the release
 * overrides call AfterOwnHandling once Qt is done.
 */
#include "TreeView.h"

#include "ImgList.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// The list's picture at index, or a transparent one of the list's size when there is none, so
// that a node without a selected picture shows none rather than a tinted normal one.
QPixmap PictureOrBlank(const TImageList& images, int index)
{
    const QImage picture = images.Picture(index);
    if (!picture.isNull())
        return QPixmap::fromImage(picture);
    QPixmap blank(images.Width(), images.Height());
    blank.fill(Qt::transparent);
    return blank;
}

// Recurses through the subtree in sibling order; a leaf gets an empty "Children" list, which ends
// the recursion.
QVariantList NodeList(const QTreeWidgetItem* parent)
{
    QVariantList list;
    for (int i = 0; i < parent->childCount(); ++i) {
        const auto* node = static_cast<const TTreeNode*>(parent->child(i));
        list.append(QVariantMap{{"Text", node->Text()},
                                {"ImageIndex", node->ImageIndex()},
                                {"SelectedIndex", node->SelectedIndex()},
                                {"Children", NodeList(node)}});
    }
    return list;
}

} // namespace

TTreeNode::TTreeNode(const QString& text) : QTreeWidgetItem(QStringList{text}, NodeType) {}

TTreeNode::~TTreeNode() = default;

void TTreeNode::SetImageIndex(int index)
{
    ImageIndex_ = index;
    // The index lives in a field of its own and not in the item's Qt data, so the view has to be
    // told to ask data() for the icon again.
    emitDataChanged();
}

void TTreeNode::SetSelectedIndex(int index)
{
    SelectedIndex_ = index;
    emitDataChanged();
}

int TTreeNode::Index() const
{
    if (parent())
        return parent()->indexOfChild(const_cast<TTreeNode*>(this));
    if (treeWidget())
        return treeWidget()->indexOfTopLevelItem(const_cast<TTreeNode*>(this));
    // A node that is in no tree and under no parent has no position.
    return -1;
}

TTreeView* TTreeNode::TreeView() const
{
    return qobject_cast<TTreeView*>(treeWidget());
}

void TTreeNode::Expand(bool recurse)
{
    // Qt keeps the expanded state in the view, so this has an effect only once the node is in a
    // tree.
    setExpanded(true);
    for (int i = 0; recurse && i < Count(); ++i)
        Item(i)->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    setExpanded(false);
    for (int i = 0; recurse && i < Count(); ++i)
        Item(i)->Collapse(true);
}

void TTreeNode::Delete()
{
    QTreeWidgetItem* owner = parent();
    // A top-level node has a null parent(), although the tree's invisible root holds it; going
    // through that root lets one takeChild call serve both cases.
    if (!owner && treeWidget())
        owner = treeWidget()->invisibleRootItem();
    if (owner) {
        // takeChild hands over ownership, and the pointer destroys this node with its subtree at
        // the closing brace. No member may be touched after that, and callers must drop their
        // pointers. A node without an owner is left as it is.
        const std::unique_ptr<QTreeWidgetItem> taken(owner->takeChild(owner->indexOfChild(this)));
    }
}

QVariant TTreeNode::data(int column, int role) const
{
    if (role != Qt::DecorationRole || column != 0)
        return QTreeWidgetItem::data(column, role);
    const TTreeView* tree = TreeView();
    // An empty variant means no icon, so without an image list the row reserves no picture space.
    if (!tree || !tree->Images())
        return {};
    QIcon icon;
    icon.addPixmap(PictureOrBlank(*tree->Images(), ImageIndex_), QIcon::Normal);
    icon.addPixmap(PictureOrBlank(*tree->Images(), SelectedIndex_), QIcon::Selected);
    return icon;
}

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent), TControl(this)
{
    FireClickAfterOwnHandling();
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setDragEnabled(false);
    setIndentation(DefaultIndent);
    // The connection is kept so that the destructor can cut it before the Qt base clears the
    // nodes.
    Changes_ = connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (OnChange)
            Dispatch(HandlerName("OnChange").c_str(), [this] { OnChange(this, Selected()); });
    });
}

TTreeView::~TTreeView()
{
    // The Qt base releases the nodes after this class's handlers are gone: no change from then.
    disconnect(Changes_);
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, const QString& text)
{
    auto node = std::make_unique<TTreeNode>(text);
    TTreeNode* added = node.get();
    // release() passes the node to its parent or to the tree, which deletes it from then on; the
    // returned pointer is only borrowed.
    if (parent)
        parent->addChild(node.release());
    else
        addTopLevelItem(node.release());
    return added;
}

void TTreeView::Clear()
{
    clear();
}

void TTreeView::BeginUpdate()
{
    // Calls nest: two BeginUpdate calls raise the count to 2, the first EndUpdate lowers it to 1,
    // and the second reaches 0 and turns painting on again. An EndUpdate without a matching begin
    // is ignored, so the count never goes negative.
    if (UpdateCount_++ == 0)
        setUpdatesEnabled(false);
}

void TTreeView::EndUpdate()
{
    if (UpdateCount_ > 0 && --UpdateCount_ == 0)
        setUpdatesEnabled(true);
}

TTreeNode* TTreeView::Selected() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : static_cast<TTreeNode*>(items.first());
}

void TTreeView::SetSelected(TTreeNode* node)
{
    if (node) {
        setCurrentItem(node);
        return;
    }
    clearSelection();
    setCurrentItem(nullptr);
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const
{
    return static_cast<TTreeNode*>(itemAt(x, y));
}

void TTreeView::SetImages(const TImageList* images)
{
    Images_ = images;
    // The invalid size for a null list puts the view back to the style's default icon size.
    setIconSize(images ? QSize(images->Width(), images->Height()) : QSize());
    viewport()->update();
}

QVariantList TTreeView::Nodes() const
{
    return NodeList(invisibleRootItem());
}

QStringList TTreeView::SelectedPath() const
{
    QStringList path;
    // Walks upwards from the selected node, so each text is put in front to give top-down order.
    for (const TTreeNode* node = Selected(); node; node = node->Parent())
        path.prepend(node->Text());
    return path;
}

TTreeNode* TTreeView::FindPath(const QStringList& textPath) const
{
    const QTreeWidgetItem* level = invisibleRootItem();
    const QTreeWidgetItem* found = nullptr;
    for (const QString& text : textPath) {
        // Reset at each level, so that a match from the level above cannot pass for one here. An
        // empty path never enters the loop and yields null.
        found = nullptr;
        for (int i = 0; i < level->childCount() && !found; ++i)
            if (level->child(i)->text(0) == text)
                found = level->child(i);
        if (!found)
            return nullptr;
        level = found;
    }
    return const_cast<TTreeNode*>(static_cast<const TTreeNode*>(found));
}

QRect TTreeView::NodeRect(const QStringList& textPath) const
{
    const TTreeNode* node = FindPath(textPath);
    if (!node)
        return {};
    // visualItemRect answers in viewport coordinates; after clipping, the viewport's offset inside
    // the frame is added to get widget coordinates. A row that is scrolled out or under a
    // collapsed parent gives an empty rectangle.
    const QRect shown = visualItemRect(node).intersected(viewport()->rect());
    return shown.isEmpty() ? QRect() : shown.translated(viewport()->pos());
}

bool TTreeView::TakesPress(const QMouseEvent* event) const
{
    return event->button() == Qt::LeftButton ||
           (event->button() == Qt::RightButton && RightClickSelect_);
}

void TTreeView::mousePressEvent(QMouseEvent* event)
{
    if (TakesPress(event))
        QTreeWidget::mousePressEvent(event);
    else
        event->accept();
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (TakesPress(event))
        QTreeWidget::mouseDoubleClickEvent(event);
    else
        event->accept();
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    AfterOwnHandling(event);
}

void TTreeView::keyReleaseEvent(QKeyEvent* event)
{
    QTreeWidget::keyReleaseEvent(event);
    AfterOwnHandling(event);
}

void TTreeView::DragStarting(QPoint pressPos)
{
    // Uses the point where the button went down, since the mouse may be over another row by the
    // time the drag starts.
    if (TTreeNode* node = GetNodeAt(pressPos.x(), pressPos.y()))
        SetSelected(node);
}
