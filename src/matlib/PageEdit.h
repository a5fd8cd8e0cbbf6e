// The page list that the material and image pages share, and its editor: a modal dialog that
// adds, renames and deletes pages, with a small dialog that asks for a page name.
#pragma once

#include "TsxPlug.h"

#include <memory>
#include <string>
#include <vector>

class TBevel;
class TButton;
class TEdit;
class TListBox;

// What a caller attaches to a page (the material pages: the page's library list).
class TPageObject {
public:
    virtual ~TPageObject() = default;
};

// One entry per page, "name=value", in tab order; each entry may carry an attached object. The
// name is the text before the first "=". Attached objects are shared, so a window that still
// shows a page's object keeps it alive after the page is deleted.
class TPageList {
public:
    struct TEntry {
        std::string Text; // name "=" value
        std::shared_ptr<TPageObject> Object;
    };

    int Count() const { return static_cast<int>(Entries.size()); }
    const TEntry& operator[](int index) const { return Entries.at(Index(index)); }
    TEntry& operator[](int index) { return Entries.at(Index(index)); }

    std::string Name(int index) const;
    std::string Value(int index) const;
    void SetValue(int index, const std::string& value);
    // The first page of that name (names compare without regard to ASCII letter case), -1 when
    // there is none.
    int IndexOfName(const std::string& name) const;

    void Add(std::string text, std::shared_ptr<TPageObject> object = nullptr);
    void Delete(int index);
    void Clear() { Entries.clear(); }

    std::vector<TEntry> Entries;

private:
    static std::size_t Index(int index) { return static_cast<std::size_t>(index); }
};

// The name dialog: one line of text, Ok and Cancel.
class TNameEditForm : public TTsxFormBase {
    Q_OBJECT
public:
    TNameEditForm();

    TEdit* NameEdit;
    TButton* BitBtn3; // Ok
    TButton* BitBtn1; // Cancel

    void FormShow(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
};

class TPageEditForm : public TTsxFormBase {
    Q_OBJECT
public:
    TPageEditForm();

    TListBox* ListBox;
    TButton* Add;
    TButton* Edit;
    TButton* Delete;
    TBevel* Bevel1;
    TButton* BitBtn1; // Ok

    TPageList* Pages = nullptr; // the caller's list, lent while the dialog edits it
    std::string NewPageValue;

    void FillList();

    // Handlers.
    void ListBoxClick(QObject* Sender);
    void AddClick(QObject* Sender);
    void EditClick(QObject* Sender);
    void DeleteClick(QObject* Sender);
};

// The dialogs, each made by the first call and kept until the module unloads destroys it.
TPageEditForm* PageEditForm();
TNameEditForm* NameEditForm();

// Runs the page editor on pages until it is closed; whatever was added, renamed or deleted is
// in pages then, however the dialog was closed. New pages are name "=" newPageValue and carry
// no attached object.
void EditPages(TPageList& pages, const QString& caption, const std::string& newPageValue);
