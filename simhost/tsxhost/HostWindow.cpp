/*
 * Shows the simulated host's scene as a tree and a material list, and offers the loaded modules as
 * tools. A user's choice is written to SimHost and not to the view; a timer compares a snapshot of
 * host values with the last one and rebuilds both widgets when they differ. Host tools and module
 * buttons share one exclusive action group, while Current_ remembers which module has to be
 * deactivated when another tool is chosen. The modules are borrowed, so RemoveExtensions has to
 * run before they are destroyed.
 */
#include "HostWindow.h"

#include "ModuleLoader.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Compares the low byte alone, so types that differ in their higher bits get the same word.
const char* TypeName(std::int32_t type)
{
    switch (type & 0xFF) {
    case tsxSOBJTYPE_POLYHEDRON:
        return "polyhedron";
    case tsxSOBJTYPE_GROUP:
        return "group";
    case tsxSOBJTYPE_LIGHT:
        return "light";
    case tsxSOBJTYPE_CAMERA:
        return "camera";
    default:
        return "object";
    }
}

// An unknown handle gives a transparent colour rather than an error, so a slot with such a
// material still gets its outlined square.
QColor MaterialColour(tsxMATERIAL material)
{
    const SimHost::Material* m = SimHost::FindMaterial(material);
    return m ? QColor(m->Color[0], m->Color[1], m->Color[2]) : QColor(Qt::transparent);
}

// One square per material slot, in slot order.
QIcon SlotSwatches(const std::vector<std::pair<std::int32_t, tsxMATERIAL>>& materialSlots)
{
    constexpr int side = 14;
    // Each square takes 14 pixels plus a gap of 2: three slots make a pixmap 48 wide, with squares
    // at 0, 16 and 32. An empty list would give a null pixmap to paint on, so AddNode calls this
    // for nodes with slots.
    QPixmap pixmap(static_cast<int>(materialSlots.size()) * (side + 2), side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    int x = 0;
    for (const auto& slot : materialSlots) {
        p.setPen(Qt::black);
        p.setBrush(MaterialColour(slot.second));
        // The one-pixel outline reaches one pixel past the given size, so 13 covers the full 14.
        p.drawRect(x, 0, side - 1, side - 1);
        x += side + 2;
    }
    return QIcon(pixmap);
}

QPixmap Swatch(const QColor& colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter(&pixmap).drawRect(0, 0, 13, 13);
    return pixmap;
}

// Copies the subtree into plain variants by recursion, so a reader of the property needs no access
// to the tree's items. A leaf gets an empty "Children" list.
QVariantList NodesBelow(const QTreeWidgetItem* parent)
{
    QVariantList nodes;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* item = parent->child(i);
        nodes << QVariantMap{
            {"Text", item->text(0)}, {"Type", item->text(1)}, {"Children", NodesBelow(item)}};
    }
    return nodes;
}

// Item data role that holds the SimHost handle, in column 0 of the tree and in the material list.
// Clicks are resolved through it and not through the text, which need not be unique.
constexpr int HandleRole = Qt::UserRole;

} // namespace

SceneTree::SceneTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("SceneTree");
}

QVariantList SceneTree::Nodes() const
{
    return NodesBelow(invisibleRootItem());
}

QRect SceneTree::NodeRect(const QStringList& textPath) const
{
    const QTreeWidgetItem* item = invisibleRootItem();
    for (const QString& text : textPath) {
        const QTreeWidgetItem* parent = item;
        item = nullptr;
        // Stops at the first match, so among siblings with equal texts the upper one is taken.
        for (int i = 0; i < parent->childCount() && !item; ++i)
            if (parent->child(i)->text(0) == text)
                item = parent->child(i);
        if (!item)
            return {};
    }
    // An empty path ends at the invisible root, which has no rectangle.
    if (item == invisibleRootItem())
        return {};
    // visualRect answers in viewport coordinates. The part in view is kept and then moved by the
    // viewport's position, which accounts for the frame and header: with the viewport at (1, 25),
    // a node at (20, 0) is reported at (21, 25).
    const QRect rect = visualRect(indexFromItem(item, 0)) & viewport()->rect();
    return rect.isEmpty() ? QRect() : rect.translated(viewport()->pos());
}

MaterialList::MaterialList(QWidget* parent) : QListWidget(parent)
{
    setObjectName("MaterialList");
}

QStringList MaterialList::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << item(i)->text();
    return items;
}

QRect MaterialList::ItemRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // Clipped and moved as in SceneTree::NodeRect; a row scrolled partly out gives just its
    // visible part.
    const QRect rect = visualItemRect(item(index)) & viewport()->rect();
    return rect.isEmpty() ? QRect() : rect.translated(viewport()->pos());
}

HostWindow::HostWindow(TMaterialNames names) : Names_(std::move(names))
{
    setObjectName("HostWindow");
    setWindowTitle("tsxhost - simulated host");
    auto* views = new QSplitter(Qt::Horizontal, this);
    Scene_ = new SceneTree(views);
    Scene_->setColumnCount(3);
    Scene_->setHeaderLabels({"Object", "Type", "Materials"});
    // Seven swatches need 7 * 16 = 112 pixels and fit; eight need 128 and are scaled down.
    Scene_->setIconSize(QSize(120, 14));
    Scene_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Both connections lead to handlers that change the host; the view follows at a later timer
    // tick.
    connect(Scene_, &QTreeWidget::itemClicked, this, &HostWindow::ObjectChosen);
    Materials_ = new MaterialList(views);
    connect(Materials_, &QListWidget::itemActivated, this, &HostWindow::MaterialChosen);
    views->setSizes({500, 220});
    setCentralWidget(views);

    Tools_ = new QActionGroup(this);
    // Checking one action unchecks the others, even across the two tool bars, because extension
    // buttons join this group too.
    Tools_->setExclusive(true);
    QToolBar* tools = addToolBar("Tools");
    for (const char* name : {"Select", "Move", "Rotate"}) {
        QAction* a = tools->addAction(name);
        a->setCheckable(true);
        Tools_->addAction(a);
    }
    Tools_->actions().front()->setChecked(true);
    Extensions_ = addToolBar("Extensions");
    Extensions_->setObjectName("Extensions");
    Extensions_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Extensions_->setIconSize(QSize(34, 34));
    // The group reports triggered for a click but not for setChecked, so the initial check of the
    // first tool above calls no handler, and ActivateExtension has to call ToolChosen itself.
    connect(Tools_, &QActionGroup::triggered, this, &HostWindow::ToolChosen);

    Status_ = new QLabel(this);
    statusBar()->addWidget(Status_);

    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &HostWindow::RefreshWhenChanged);
    poll->start(200);
    // Fills the view at once. Seen_ is still empty, so the first timer tick finds a difference and
    // rebuilds once more.
    RefreshScene();
}

void HostWindow::AddExtension(TsxModule* module)
{
    QAction* action =
        Extensions_->addAction(QIcon(QPixmap::fromImage(module->Picture())), module->Name());
    action->setCheckable(true);
    action->setToolTip(module->Name() + " (" + module->Author() + ")");
    // Membership in the group makes a click on the button arrive in ToolChosen, which finds the
    // module by comparing actions.
    Tools_->addAction(action);
    if (QWidget* button = Extensions_->widgetForAction(action)) {
        // Numbered before the entry is stored: with Modules_ empty the first button becomes
        // "Extension1".
        button->setObjectName(QString("Extension%1").arg(Modules_.size() + 1));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        // A right click goes straight to the module and leaves the current tool as it is. The
        // lambda keeps the bare pointer, which is one reason the module must outlive its button.
        connect(button, &QWidget::customContextMenuRequested, this,
                [module] { module->RightClick(); });
    }
    Modules_.push_back({module, action});
}

// Takes each action out of the group and the tool bar before deleting it. No module is called
// here; clearing Current_ keeps a later ToolChosen from deactivating one that has been unloaded
// since.
void HostWindow::RemoveExtensions()
{
    for (TExtension& e : Modules_) {
        Tools_->removeAction(e.Action);
        Extensions_->removeAction(e.Action);
        delete e.Action;
    }
    Modules_.clear();
    Current_ = nullptr;
}

// Index 0 is the button named "Extension1"; an index past the end is ignored.
void HostWindow::ActivateExtension(std::size_t index)
{
    if (index >= Modules_.size())
        return;
    Modules_[index].Action->setChecked(true);
    ToolChosen(Modules_[index].Action);
}

// A host tool matches no entry, so chosen stays null and the current extension is just
// deactivated. Clicking the current extension again calls its LeftClick once more without a
// Deactivate in between.
void HostWindow::ToolChosen(QAction* action)
{
    TsxModule* chosen = nullptr;
    for (const TExtension& e : Modules_)
        if (e.Action == action)
            chosen = e.Module;
    // Switching to another tool deactivates the extension that was the current one.
    if (Current_ && Current_ != chosen)
        Current_->Deactivate();
    // Set before LeftClick, so the new module already counts as current while its own code runs.
    Current_ = chosen;
    if (chosen)
        chosen->LeftClick();
}

// Adds the node and then its children by recursion; a null parent makes a top-level item. A handle
// the host does not know is skipped along with everything below it.
void HostWindow::AddNode(QTreeWidgetItem* parent, tsxGNODE handle)
{
    const SimHost::Node* node = SimHost::FindNode(handle);
    if (!node)
        return;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Scene_);
    item->setText(0, QString::fromLatin1(node->Name.c_str()));
    item->setData(0, HandleRole, handle);
    item->setText(1, TypeName(node->Type));
    if (!node->Slots.empty()) {
        item->setIcon(2, SlotSwatches(node->Slots));
        QStringList indexes;
        for (const auto& slot : node->Slots)
            indexes << QString::number(slot.first);
        item->setText(2, "slots " + indexes.join(", "));
    }
    if (handle == SimHost::Selection()) {
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        Scene_->setCurrentItem(item);
    }
    // Called before the children are visited, so the list follows the tree from top to bottom with
    // each material at its first use.
    AddMaterials(*node);
    for (const tsxGNODE child : node->Children)
        AddNode(item, child);
}

// A material without a name is shown as "#rrggbb"; two such materials of one colour therefore have
// the same text.
QString HostWindow::MaterialText(tsxMATERIAL material) const
{
    const auto it = Names_.find(material);
    return it != Names_.end() ? it->second : MaterialColour(material).name();
}

// The node's materials that the list does not have yet, in slot order.
void HostWindow::AddMaterials(const SimHost::Node& node)
{
    for (const auto& slot : node.Slots) {
        bool listed = false;
        // Compares handles, not texts or colours, so different materials that look alike keep
        // separate rows.
        for (int i = 0; i < Materials_->count() && !listed; ++i)
            listed = Materials_->item(i)->data(HandleRole).toUInt() == slot.second;
        if (listed)
            continue;
        auto* item = new QListWidgetItem(QIcon(Swatch(MaterialColour(slot.second))),
                                         MaterialText(slot.second), Materials_);
        item->setData(HandleRole, slot.second);
        // Bold marks the material the active one was taken from. The active colour itself is shown
        // in the status bar, as it can differ from its source.
        if (slot.second == SimHost::ActiveMaterialSource()) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
}

// Sets the host's selection and leaves the bold mark alone; the selection is part of the polled
// snapshot, so the next tick redraws it.
void HostWindow::ObjectChosen(QTreeWidgetItem* item)
{
    if (item)
        SimHost::SetSelection(item->data(0, HandleRole).toUInt());
}

void HostWindow::MaterialChosen(QListWidgetItem* item)
{
    SimHost::SetActiveMaterial(item->data(HandleRole).toUInt());
}

void HostWindow::RefreshScene()
{
    // Rebuilding sets the current items from the host's state; that is no user's choice.
    const QSignalBlocker sceneQuiet(Scene_);
    const QSignalBlocker materialsQuiet(Materials_);
    Scene_->clear();
    Materials_->clear();
    for (const tsxGNODE root : SimHost::SceneRoots())
        AddNode(nullptr, root);
    Scene_->expandAll();
    const SimHost::Material& active = SimHost::ActiveMaterial();
    // Two hexadecimal digits per channel, padded with zero: {190, 40, 40} reads #be2828.
    Status_->setText(QString("Active material: #%1%2%3   Paints: %4")
                         .arg(active.Color[0], 2, 16, QChar('0'))
                         .arg(active.Color[1], 2, 16, QChar('0'))
                         .arg(active.Color[2], 2, 16, QChar('0'))
                         .arg(SimHost::PaintCount()));
    setWindowIcon(QIcon(Swatch(QColor(active.Color[0], active.Color[1], active.Color[2]))));
}

// The module changes the scene through the host API; the view follows when the host's counters
// or its active material say something happened.
void HostWindow::RefreshWhenChanged()
{
    const SimHost::Material& active = SimHost::ActiveMaterial();
    // The source handle and the colour are both compared, since either can change without the
    // other. The colour is packed into one number, {190, 40, 40} becoming 0xbe2828. A scene change
    // that alters none of these six values shows up only after a direct RefreshScene call.
    const std::vector<long long> now{SimHost::PaintCount(),
                                     SimHost::RefreshCount(),
                                     SimHost::RenderCount(),
                                     SimHost::ActiveMaterialSource(),
                                     active.Color[0] << 16 | active.Color[1] << 8 | active.Color[2],
                                     SimHost::Selection()};
    if (now != Seen_) {
        Seen_ = now;
        RefreshScene();
    }
}

// Quits explicitly, because a module's window that is still open would otherwise keep the event
// loop running.
void HostWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    QApplication::quit();
}
