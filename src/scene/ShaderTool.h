// The shader browser: the host's installed shaders under their four class nodes, listed once when
// the window is made. It is a drag source only: a drop target reads the text of the tree's
// selected node, which the drag made the dragged one, as a shader name.
#pragma once

#include "Events.h"
#include "Forms.h"

class TTreeView;

class TShaderToolForm : public TForm {
    Q_OBJECT
public:
    // Creates the window and lists the host's shaders. Sets ShaderToolForm.
    explicit TShaderToolForm(QWidget* owner);
    // Clears ShaderToolForm.
    ~TShaderToolForm() override;

    TTreeView* ShaderTree; // child of the window

    void ShaderTreeDragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State,
                            bool& Accept);

private:
    void FormCreate();
};
