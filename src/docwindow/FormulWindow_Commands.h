#pragma once
// The document window's commands in one table: each command's id, its objectName (the
// tool-bar layout stored in the settings and the tests find commands by it), caption,
// hint, key, pictures and when it is enabled; and the order the menus show them in.
#include <QString>

#include <span>

class TFrame_FormulWindow;

enum class TCommandId {
    // Plik
    New, Open, Add, Save, SaveAs, CloseDoc, Print,
    Export, ExportClipboard, ExpFormulQOR, ExportPDF, ExportEMF,
    Import, ImportClipboard, ImpFormulQOR,
    Sendmail, MailWithData, MailPDF,
    NewWindow, Options, Exit,
    // Edycja
    UndoData, RedoData, Undo, Cut, Copy, Paste, Del, SelectAll, CopyData, PasteData,
    // Widok
    ZoomIn, ZoomOut, AdjustW, TwoCols, Icons, IconLeft, IconTop, IconRight, IconBottom, ToWindow,
    Scale, GotoPage, GoToErr, HiddenErr, InfoErr, HideStatusbar,
    // Dokument
    ConnectToMainForm, DisconnectSubForm, DocDelete, CalcDoc, UpperCase, FontDoc, StopEdit, GoToField,
    OpenAdder, SetNoCalc, Notes, Calendar, HelpToDoc1, ScriptEdit, ZapiszTabZal, AddPage,
    // Pomoc
    HelpToDoc2,
    Count
};

// What the enabling of the commands is decided from; taken once per command update.
struct TCommandState {
    bool Documents = false;     // the window shows a document
    bool ReadOnly = false;
    bool Document = false;      // an active document
    bool EditManager = false;   // the active view has its edit manager
    bool EditorOpen = false;
    bool Named = false;         // the set has a file
    bool CanUndo = false, CanRedo = false;
    bool ClipboardText = false;
    bool ExportPDF = false, ExportEMF = false, MailPDF = false;   // the printing subsystem's exports
    bool Adder = false;         // the edited field takes a sum
    bool Help = false;          // the active document has its help
    bool Calendar = false;      // the edited field takes a date
};

enum TCommandFlag : unsigned {
    cfCheckable = 1,
    cfChecked = 2,     // checked when made
    cfDisabled = 4,    // disabled when made
    cfHidden = 8,
    cfMenuImage = 16,   // the menu item shows the pictures too, not only its tool button
};

struct TCommandInfo {
    TCommandId Id;
    const char16_t* Name;
    const char16_t* Caption;
    const char16_t* Hint = u"";
    const char16_t* Key = u"";
    unsigned Flags = 0;
    // When the command update enables it; nullptr: the command keeps what it has.
    bool (*Enabled)(const TCommandState&) = nullptr;
    // The pictures (CommandImage numbers) the command update gives it: plain and marked
    // (a locked field, a note, a sum with items); -1: none.
    int Image = -1;
    int MarkedImage = -1;
};

// Every command, in the order the window makes them.
std::span<const TCommandInfo> CommandTable();
const TCommandInfo& CommandInfo(TCommandId Id);

// A menu of the menu bar or a submenu, as a list of entries.
struct TMenuEntry {
    enum Kind { Command, Separator, Submenu, SubmenuEnd };
    Kind What;
    TCommandId Id = TCommandId::Count;   // Command; Submenu: the item that holds it (Count: none)
    const char16_t* Title = u"";           // Submenu without an item of its own
};
struct TMenuLayout {
    const char16_t* Name;
    const char16_t* Title;
    std::span<const TMenuEntry> Entries;
};
// The menu bar's menus, left to right.
std::span<const TMenuLayout> MenuBarLayout();

// The commands the buttons bar starts with, before the view's buttons, each with the name
// of its button (help contexts and the tests find the buttons by it).
struct TBarButton {
    TCommandId Command;
    const char16_t* Name;
};
std::span<const TBarButton> ButtonsBarCommands();

// The field commands' buttons at the end of the buttons bar: they take no focus, so that the
// open editor stays, and show the pictures of their command.
struct TFieldButton {
    const char16_t* Name;
    const char16_t* Caption;
    const char16_t* Hint;   // empty: the caption
    TCommandId Command;
    void (TFrame_FormulWindow::*Click)();
};
std::span<const TFieldButton> FieldButtons();

// A key a window binds to a command of its frame.
struct TCommandKey {
    TCommandId Id;
    const char16_t* Key;
};

inline QString CommandText(const char16_t* Text) { return QString::fromUtf16(Text); }
