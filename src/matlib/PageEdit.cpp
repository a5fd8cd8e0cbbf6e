/*
 * Holds a page list whose entries are "name=value" texts with an object attached, and the two
 * dialogs that edit it. EditPages lends the caller's list to the one page dialog, which changes it
 * directly at each button press; names come from a second dialog through AskName. The list box
 * shows page i in row i, so FillList has to run after each change to the list. Names are kept in
 * code page 1252 and converted on their way to and from the controls.
 */
#include "PageEdit.h"

#include "AsciiText.h"
#include "DisplayText.h"
#include "ListBox.h"
#include "StdCtrls.h"

#include <QPointer>

#include <algorithm>

namespace {

TButton* PlacedButton(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* button = Named(new TButton(parent, caption), name);
    button->setGeometry(place);
    return button;
}

void DesignDialog(TForm& form, const char* name, const QString& caption, int width, int height)
{
    form.setObjectName(name);
    form.SetCaption(caption);
    form.SetBorderStyle(TForm::bsDialog);
    form.SetPosition(TForm::poScreenCenter);
    form.setFont(PixelFont("Arial", 12));
    form.SetClientSize(width, height);
}

// The name dialog's answer: the text when it was closed with Ok, nothing otherwise.
bool AskName(std::string& name)
{
    TNameEditForm& dialog = *NameEditForm();
    dialog.NameEdit->SetText(FromCp1252(name));
    if (ShowModal(dialog) != mrOk)
        return false;
    name = ToCp1252(dialog.NameEdit->Text());
    return true;
}

} // namespace

// The name ends at the first equals sign: "Metal=*" gives "Metal". Without one, the whole text is
// the name.
std::string TPageList::Name(int index) const
{
    const std::string& text = (*this)[index].Text;
    return text.substr(0, text.find('='));
}

std::string TPageList::Value(int index) const
{
    const std::string& text = (*this)[index].Text;
    const std::size_t equals = text.find('=');
    // Without an equals sign, npos + 1 would wrap to 0 and return the name as the value, hence the
    // separate case.
    return equals == std::string::npos ? std::string() : text.substr(equals + 1);
}

// Rebuilds the text from its own name part; the attached object stays.
void TPageList::SetValue(int index, const std::string& value)
{
    TEntry& entry = (*this)[index];
    entry.Text = Name(index) + "=" + value;
}

// Ignores ASCII letter case and returns the first match, so of two pages with the same name the
// second is never found; -1 when there is none.
int TPageList::IndexOfName(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Name(i), name))
            return i;
    return -1;
}

void TPageList::Add(std::string text, std::shared_ptr<TPageObject> object)
{
    Entries.push_back({std::move(text), std::move(object)});
}

void TPageList::Delete(int index)
{
    (void)Entries.at(Index(index)); // throws for an index outside the list
    Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(index));
}

TNameEditForm::TNameEditForm()
{
    DesignDialog(*this, "NameEditForm", "Edit Page Name", 249, 87);
    NameEdit = Named(new TEdit(this), "NameEdit");
    NameEdit->setGeometry(25, 12, 205, 23);
    BitBtn3 = PlacedButton(this, "BitBtn3", "&Ok", {128, 46, 75, 25});
    BitBtn3->SetKind(TBitBtnKind::Ok);
    // Set after the kind, so that this caption is the one that stays.
    BitBtn3->SetCaption("&Ok");
    BitBtn1 = PlacedButton(this, "BitBtn1", {}, {46, 46, 75, 25});
    BitBtn1->SetKind(TBitBtnKind::Cancel);
}

// Runs at each showing, not just the first, because the dialog is reused.
void TNameEditForm::showEvent(QShowEvent* event)
{
    TTsxFormBase::showEvent(event);
    Dispatch(HandlerNameOf(this, "OnShow").c_str(), [this] { FormShow(this); });
}

void TNameEditForm::FormShow(QObject*)
{
    NameEdit->setFocus(Qt::OtherFocusReason);
    // With the offered name selected, typing replaces it.
    NameEdit->selectAll();
}

TPageEditForm::TPageEditForm()
{
    DesignDialog(*this, "PageEditForm", "Edit Pages", 331, 195);
    ListBox = Named(new TListBox(this), "ListBox");
    ListBox->setGeometry(9, 21, 233, 145);
    ListBox->SetItemHeight(15);
    ListBox->SetMultiSelect(true);
    ListBox->OnClick = [this](QObject* sender) { ListBoxClick(sender); };

    Add = PlacedButton(this, "Add", "&Add", {254, 20, 72, 25});
    Add->SetDefault(true);
    Add->OnClick = [this](QObject* sender) { AddClick(sender); };
    Edit = PlacedButton(this, "Edit", "&Edit", {254, 56, 72, 25});
    // Nothing is selected yet; ListBoxClick enables Edit for exactly one selected row and Delete
    // for one or more.
    Edit->setEnabled(false);
    Edit->OnClick = [this](QObject* sender) { EditClick(sender); };
    Delete = PlacedButton(this, "Delete", "&Delete", {254, 92, 72, 25});
    Delete->setEnabled(false);
    Delete->OnClick = [this](QObject* sender) { DeleteClick(sender); };

    Bevel1 = Named(new TBevel(this, TBevelShape::TopLine), "Bevel1");
    Bevel1->setGeometry(251, 129, 77, 2);
    BitBtn1 = PlacedButton(this, "BitBtn1", {}, {254, 143, 72, 25});
    BitBtn1->SetKind(TBitBtnKind::Ok);
    BitBtn1->SetDefault(false); // Enter adds a page
    BitBtn1->SetCaption("Ok");
}

// Without a lent list the box is emptied.
void TPageEditForm::FillList()
{
    QStringList names;
    for (int i = 0; Pages && i < Pages->Count(); ++i)
        names << FromCp1252(Pages->Name(i));
    ListBox->SetItems(names);
}

void TPageEditForm::ListBoxClick(QObject*)
{
    const int selected = ListBox->SelCount();
    Delete->setEnabled(selected >= 1);
    Edit->setEnabled(selected == 1);
}

void TPageEditForm::AddClick(QObject*)
{
    std::string name = "New Page";
    if (!Pages || !AskName(name))
        return;
    Pages->Add(name + "=" + NewPageValue);
    FillList();
}

// Renames the first selected row; with none selected the search ends at the row count and nothing
// happens. Only the entry's text is replaced, so the object attached to the page, such as its
// library list, stays with it under the new name.
void TPageEditForm::EditClick(QObject*)
{
    int row = 0;
    while (row < ListBox->count() && !ListBox->Selected(row))
        ++row;
    if (!Pages || row >= std::min(ListBox->count(), Pages->Count()))
        return;
    std::string name = ToCp1252(ListBox->item(row)->text());
    if (!AskName(name))
        return;
    // The value of the first page of the old name, as a page's value is found by its name.
    const int named = Pages->IndexOfName(Pages->Name(row));
    (*Pages)[row].Text = name + "=" + Pages->Value(named);
    FillList();
}

void TPageEditForm::DeleteClick(QObject*)
{
    if (!Pages)
        return;
    // Goes from the last row to the first, because the box is not refilled until the end. With
    // rows 1 and 2 selected, deleting 1 first would move page 3 into place 2, and page 3 would go
    // instead of page 2.
    for (int i = std::min(ListBox->count(), Pages->Count()) - 1; i >= 0; --i)
        if (ListBox->Selected(i))
            Pages->Delete(i);
    FillList();
}

// The guarded pointer turns null when the dialog is destroyed, so the next call makes a new one
// and does not return a dangling pointer.
TPageEditForm* PageEditForm()
{
    static QPointer<TPageEditForm> form;
    if (!form)
        form = new TPageEditForm; // owned by the module's floating windows
    return form;
}

TNameEditForm* NameEditForm()
{
    static QPointer<TNameEditForm> form;
    if (!form)
        form = new TNameEditForm;
    return form;
}

// The way the dialog is closed is not looked at: changes are in the caller's list by then and
// stay. Pages has to be set before FillList, which reads the names from it.
void EditPages(TPageList& pages, const QString& caption, const std::string& newPageValue)
{
    TPageEditForm& editor = *PageEditForm();
    editor.SetCaption(caption);
    editor.Pages = &pages;
    editor.NewPageValue = newPageValue;
    editor.FillList();
    ShowModal(editor);
    editor.Pages = nullptr; // the caller's list may go before the next call
}
