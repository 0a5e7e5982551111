/*
 * Describes the document window's commands as constant data: what each command is called, which
 * key it has, when it is enabled, and where the menus and the buttons bar show it. Small
 * predicates over a TCommandState fill the Enabled column of the command table, and the menu and
 * button lists refer to that table by TCommandId only, so a caption or key is changed in one
 * place. The accessors at the end give out read-only views of these arrays. The table must have
 * one row per id in the order of the enum, because CommandInfo uses the id as the index; this is
 * checked at compile time.
 */
#include "docwindow/FormulWindow_Commands.h"

#include "docwindow/FormulWindow_Frame.h"

#include <array>

namespace {

using S = const TCommandState&;
// The predicates are plain functions that read nothing but the state passed in, since the Enabled
// column holds a bare function pointer with no room for captured data. A new condition therefore
// needs a field in TCommandState first.
bool docs(S s) { return s.Documents; }
bool canUndo(S s) { return s.CanUndo; }
bool canRedo(S s) { return s.CanRedo; }
bool docsWritable(S s) { return s.Documents && !s.ReadOnly; }
// Save as also wants a file behind the set, which Save does not: with Documents true, Named false
// and ReadOnly false, docsWritable enables Save while this one keeps Save as disabled.
bool namedWritable(S s) { return s.Documents && s.Named && !s.ReadOnly; }
bool pasteData(S s) { return s.Documents && s.ClipboardText; }
bool exportPDF(S s) { return s.Documents && s.ExportPDF; }
bool exportEMF(S s) { return s.Documents && s.ExportEMF; }
bool mailPDF(S s) { return s.Documents && s.MailPDF; }
bool editManager(S s) { return s.EditManager; }
bool editManagerWritable(S s) { return s.EditManager && !s.ReadOnly; }
bool editorOpen(S s) { return s.EditorOpen; }
// All three must hold: an edit manager without an open editor leaves SetNoCalc disabled, because
// there is then no field being edited for it to act on.
bool fieldWritable(S s) { return s.EditManager && !s.ReadOnly && s.EditorOpen; }
bool adder(S s) { return s.Adder; }
// Document, not Documents: this asks for an active document, while docs and docsWritable ask
// whether the window shows one at all.
bool documentWritable(S s) { return s.Document && !s.ReadOnly; }
bool help(S s) { return s.Help; }
bool calendar(S s) { return s.Calendar; }

using enum TCommandId;
constexpr unsigned kCheck = cfCheckable;
// Sets only the state the command is made with. A row with a predicate, such as ExportPDF, gets
// its state from the next command update; a row without one, such as Cut, is left alone by that
// update and stays disabled until something else enables it.
constexpr unsigned kOff = cfDisabled;

// The columns are positional, so a row that needs flags or a predicate must fill hint and key with
// u"" before them. Flags combine as bits: InfoErr has kCheck | cfChecked, 1 | 2 = 3, and so is
// made checkable and already checked. A new command gets its row at the same place as its id in
// TCommandId.
constexpr std::array kCommands{
    TCommandInfo{New, u"menu_New", u"&Nowy"},
    TCommandInfo{Open, u"menu_Open", u"&Otwórz"},
    TCommandInfo{Add, u"menu_Add", u"Dołącz", u"", u"", 0, docsWritable},
    TCommandInfo{Save, u"menu_Save", u"&Zapisz", u"", u"Ctrl+S", 0, docsWritable},
    TCommandInfo{SaveAs, u"menu_SaveAs", u"Zapisz jako", u"", u"", 0, namedWritable},
    TCommandInfo{CloseDoc, u"menu_CloseDoc", u"Zamknij dokumenty", u"", u"", 0, docs},
    TCommandInfo{Print, u"menu_Print", u"Drukuj", u"", u"Ctrl+P", 0, docs},
    TCommandInfo{Export, u"menu_Export", u"&Eksportuj", u"", u"", 0, docs},
    TCommandInfo{ExportClipboard, u"menu_ExportClipboard", u"Do schowka", u"Zapisuje dane w schowku Windows'a"},
    TCommandInfo{ExpFormulQOR, u"menu_ExpFormulQOR", u"Do Formularzy QOR"},
    // PDF and EMF come with the printing subsystem (DocumentExportsHook).
    TCommandInfo{ExportPDF, u"menu_exportPDF", u"Do PDF", u"", u"", kOff, exportPDF},
    TCommandInfo{ExportEMF, u"menu_ExportEMF", u"Do metapliku (EMF)", u"", u"", kOff, exportEMF},
    TCommandInfo{Import, u"menu_Import", u"&Importuj"},
    TCommandInfo{ImportClipboard, u"menu_ImportClipboard", u"Ze schowka",
                 u"Tworzy nowe dokumenty na podstawie danych ze schowka "},
    TCommandInfo{ImpFormulQOR, u"menu_ImpFormulQOR", u"Z Formularzy QOR",
                 u"Tworzy nowe dokumenty na podstawie danych importowanych w Formularzy QOR"},
    TCommandInfo{Sendmail, u"menu_Sendmail", u"Wyślij >>", u"", u"", 0, docs},
    TCommandInfo{MailWithData, u"m_mailWithData", u"e-mail z plikiem danych"},
    TCommandInfo{MailPDF, u"m_mailPDF", u"e-mail z PDF", u"", u"", kOff, mailPDF},
    TCommandInfo{NewWindow, u"menu_NewWindow", u"Nowe okno", u"Otwiera nowe okno dla dokumentów"},
    // The options dialog plugs itself in; until then the item stays disabled.
    TCommandInfo{Options, u"menu_ApliParams", u"Właściwości programu"},
    // The window it sits in closes the program through it.
    TCommandInfo{Exit, u"menu_Exit", u"Koniec"},

    TCommandInfo{UndoData, u"menu_UndoData", u"Cofnij dane", u"", u"", 0, canUndo},
    TCommandInfo{RedoData, u"menu_RedoData", u"Przywróć dane", u"", u"", 0, canRedo},
    // What an edit control with the focus does; the control keeps its own keys.
    TCommandInfo{Undo, u"menu_Undo", u"Cofnij", u"", u"Ctrl+Z", kOff},
    TCommandInfo{Cut, u"menu_Cut", u"Wytnij", u"", u"", kOff},
    TCommandInfo{Copy, u"menu_Copy", u"Kopiuj", u"", u"Ctrl+C", kOff},
    TCommandInfo{Paste, u"menu_Paste", u"Wklej", u"", u"Ctrl+V", kOff},
    TCommandInfo{Del, u"menu_Del", u"Usuń", u"", u"", kOff},
    TCommandInfo{SelectAll, u"menu_SelectAll", u"Zaznacz wszystko", u"", u"", kOff},
    TCommandInfo{CopyData, u"menu_CopyData", u"Kopiuj dane", u"Kopiuje dane z otwartego formularza do schowka", u"",
                 0, docs},
    TCommandInfo{PasteData, u"menu_PasteData", u"Wklej dane", u"Wkleja ze schowka dane do otwartego formularza", u"",
                 0, pasteData},

    TCommandInfo{ZoomIn, u"m_ZoomIn", u"Powiększ", u"Powiększa widok", u"", 0, docs},
    TCommandInfo{ZoomOut, u"m_ZoomOut", u"Pomniejsz", u"Pomniejsza widok", u"", 0, docs},
    TCommandInfo{AdjustW, u"m_AdjustW", u"Dopasuj szerokość", u"Dopasowuje widok do szerokości okna", u"", 0, docs},
    TCommandInfo{TwoCols, u"m_2Cols", u"Dwie kolumny", u"", u"", kCheck},
    TCommandInfo{Icons, u"m_Icons", u"Widoczne", u"", u"", kCheck},
    TCommandInfo{IconLeft, u"m_IconLeft", u"Z lewej", u"", u"", kCheck},
    TCommandInfo{IconTop, u"m_IconTop", u"U góry", u"", u"", kCheck},
    TCommandInfo{IconRight, u"m_IconRight", u"Z prawej", u"", u"", kCheck},
    TCommandInfo{IconBottom, u"m_IconBottom", u"U dołu", u"", u"", kCheck},
    TCommandInfo{ToWindow, u"m_ToWindow", u"W osobnym oknie", u"", u"", kCheck},
    TCommandInfo{Scale, u"m_Scale", u"Skala"},
    TCommandInfo{GotoPage, u"m_GotoPage", u"Pokaż stronę"},
    TCommandInfo{GoToErr, u"m_GoToErr", u"Okienko &błędów", u"Przenosi kursor do okienka błędów", u"Ctrl+B",
                 0, docs},
    TCommandInfo{HiddenErr, u"m_HiddenErr", u"Wyświetlanie błędów ukrytych",
                 u"Ustawia wyświetlanie w okienku błędów wszystkich tekstów, także tych , które zostały ukryte.", u"",
                 kCheck},
    TCommandInfo{InfoErr, u"m_InfoErr", u"Informacje w okienku błędów",
                 u"Powoduje że w okienku błędów będą mogły być wyświetlane także dodatkowe informacje.", u"",
                 kCheck | cfChecked},
    TCommandInfo{HideStatusbar, u"m_HideStatusbar", u"Ukryj stopkę", u"Ukrywa pasek na dole okna", u"", kCheck},

    TCommandInfo{ConnectToMainForm, u"menu_ConnectToMainForm", u"Załącz do głównego", u"", u"", 0, docsWritable},
    TCommandInfo{DisconnectSubForm, u"menu_DisconnectSubForm", u"Odłącz od głównego", u"", u"", 0, docsWritable},
    TCommandInfo{DocDelete, u"menu_DocDelete", u"Usuń", u"", u"", 0, docsWritable},
    TCommandInfo{CalcDoc, u"menu_CalcDoc", u"Przeliczaj i wykrywaj wszystkie błędy", u"", u"", kCheck,
                 editManagerWritable},
    TCommandInfo{UpperCase, u"menu_UpperCase", u"Teksty WIELKIMI literami",
                 u"Powoduje że wszystkie teksty w dokumencie są wyświetlane WIELKIMI literami.", u"", kCheck,
                 editManager},
    TCommandInfo{FontDoc, u"menu_FontDoc", u"Właściwości", u"Zmiana czcionki danych, przekreśleń ...", u"", kOff,
                 editManager},
    TCommandInfo{StopEdit, u"menu_StopEdit", u"Zakończ edycję pola", u"", u"", 0, editorOpen},
    TCommandInfo{GoToField, u"menu_GoToField", u"Idź do pola", u"", u"", 0, editManager},
    // Its pictures go to its tool button: a sum that holds items shows so.
    TCommandInfo{OpenAdder, u"menu_OpenAdder", u"Otwórz sumator", u"", u"", 0, adder, 7, 10},
    TCommandInfo{SetNoCalc, u"menu_SetNoCalc", u"Zablokuj obliczanie pola",
                 u"Blokuje obliczenia - wymusza zawartość wpisaną przez użytkownika", u"", kCheck | cfMenuImage,
                 fieldWritable, 5, 6},
    TCommandInfo{Notes, u"menu_Notes", u"Notatka", u"", u"", cfMenuImage, documentWritable, 11, 12},
    TCommandInfo{Calendar, u"menu_Calendar", u"Wybór daty", u"", u"", 0, calendar},
    TCommandInfo{HelpToDoc1, u"menu_HelpToDoc1", u"Pomoc do dokumentu",
                 u"Otwiera tekst opisu edytowanego dokumentu (jeśli jest dołączony)", u"", 0, help},
    TCommandInfo{ScriptEdit, u"menu_ScriptEdit", u"Edycja skryptów", u"", u"", 0, editManager},
    // Offered as the program always offered them; neither does anything.
    TCommandInfo{ZapiszTabZal, u"menu_ZapiszTabZal", u"Zapisz tablicę zależności pól"},
    TCommandInfo{AddPage, u"m_AddPage", u"Dołącz stronę", u"", u"", cfHidden},

    TCommandInfo{HelpToDoc2, u"menu_HelpToDoc2", u"Pomoc do dokumentu",
                 u"Otwiera tekst opisu edytowanego dokumentu (jeśli jest dołączony)", u"", 0, help},
};
// The array takes its size from the rows, and Count, as the last enumerator, equals the number of
// ids, so a forgotten or extra row stops the build here. Two swapped rows would pass this test;
// inIdOrder catches those.
static_assert(kCommands.size() == std::size_t(TCommandId::Count));

// Compares each row's id with its position, which works because the enumerators start at 0 and
// rise by one. With the first two rows swapped, row 0 would hold Open, whose value is 1, and the
// result would be false.
constexpr bool inIdOrder()
{
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        if (std::size_t(kCommands[i].Id) != i)
            return false;
    return true;
}

using E = TMenuEntry;
constexpr E cmd(TCommandId Id) { return E{E::Command, Id}; }
// Separators and submenu ends keep the default Id, Count, which has no row in the table, so the
// kind of an entry has to be looked at before its Id is used.
constexpr E sep{E::Separator};
constexpr E end{E::SubmenuEnd};
// Opens a submenu held by the command's own item; the entries that follow belong to it until the
// next end.
constexpr E sub(TCommandId Id) { return E{E::Submenu, Id}; }

// A submenu is written flat: sub(Export), its four commands, then end. Without that end the
// entries after it would still count as part of the submenu. The compile-time checks cover the
// table only, so a new command must also be added to one of these lists by hand to appear in a
// menu.
const E kFiles[]{cmd(New), cmd(Open), cmd(Add), cmd(Save), cmd(SaveAs), cmd(CloseDoc), sep, cmd(Print),
                 sub(Export), cmd(ExportClipboard), cmd(ExpFormulQOR), cmd(ExportPDF), cmd(ExportEMF), end,
                 sub(Import), cmd(ImportClipboard), cmd(ImpFormulQOR), end,
                 sub(Sendmail), cmd(MailWithData), cmd(MailPDF), end,
                 sep, cmd(NewWindow), cmd(Options), sep, cmd(Exit)};
const E kEdit[]{cmd(UndoData), cmd(RedoData), sep, cmd(Undo), sep, cmd(Cut), cmd(Copy), cmd(Paste), cmd(Del), sep,
                cmd(SelectAll), sep, cmd(CopyData), cmd(PasteData)};
// The Miniaturki submenu has no command of its own, so its entry is spelled out with Count as the
// id and carries its title itself.
const E kView[]{cmd(ZoomIn), cmd(ZoomOut), cmd(AdjustW), cmd(TwoCols),
                E{E::Submenu, TCommandId::Count, u"Miniaturki"}, cmd(Icons), cmd(IconLeft), cmd(IconTop),
                cmd(IconRight), cmd(IconBottom), cmd(ToWindow), end,
                cmd(Scale), cmd(GotoPage), sep, cmd(GoToErr), cmd(HiddenErr), cmd(InfoErr), cmd(HideStatusbar)};
// HelpToDoc1 here and HelpToDoc2 in kHelp share caption, hint and predicate but are separate
// commands, each with its own object name. AddPage keeps its place in the list although cfHidden
// is set on its row.
const E kDocument[]{cmd(ConnectToMainForm), cmd(DisconnectSubForm), cmd(DocDelete), sep, cmd(CalcDoc),
                    cmd(UpperCase), cmd(FontDoc), sep, cmd(StopEdit), cmd(GoToField), cmd(OpenAdder),
                    cmd(SetNoCalc), cmd(Notes), cmd(Calendar), cmd(HelpToDoc1), cmd(ScriptEdit),
                    cmd(ZapiszTabZal), cmd(AddPage)};
const E kHelp[]{cmd(HelpToDoc2)};

// Each span takes its length from the array it views, so entries can be added above without
// changing a count. The letter after & is the menu's Alt key; P, E, W, D and C are taken, so a new
// menu needs another one.
const TMenuLayout kMenuBar[]{
    {u"menu_Files", u"&Plik", kFiles},     {u"menu_Edit", u"&Edycja", kEdit}, {u"m_View", u"&Widok", kView},
    {u"menu_Doc", u"&Dokument", kDocument}, {u"m_HelpMenu", u"Pomo&c", kHelp},
};

const TBarButton kButtonsBar[]{{New, u"btn_New"},   {Open, u"btn_Open"}, {Save, u"btn_Save"},
                               {Print, u"btn_Print"}, {Add, u"btn_Add"},   {Sendmail, u"btn_mail"}};

// The button names its command and its click handler separately: btn_lock takes the pictures of
// SetNoCalc, 5 and 6, but calls btn_lockClick. The commands used here are the ones whose rows set
// Image and MarkedImage.
const TFieldButton kFieldButtons[]{
    {u"btn_adder", u"Sumator", u"", OpenAdder, &TFrame_FormulWindow::menu_OpenAdderClick},
    {u"btn_lock", u"Blokuj", u"Zablokowanie / odblokowanie obliczeń pola", SetNoCalc, &TFrame_FormulWindow::btn_lockClick},
    {u"b_note", u"Notatki", u"", Notes, &TFrame_FormulWindow::menu_NotesClick},
};

}   // namespace

// The span views a constant array that lives as long as the program, so a caller may keep it; the
// same holds for the other accessors below.
std::span<const TBarButton> ButtonsBarCommands()
{
    return kButtonsBar;
}

std::span<const TFieldButton> FieldButtons()
{
    return kFieldButtons;
}

std::span<const TCommandInfo> CommandTable()
{
    return kCommands;
}

// Looks the row up by direct indexing, without a search. Id must be a real command: Count, the
// default in TMenuEntry, would index one past the last row, and operator[] is not required to
// check that.
const TCommandInfo& CommandInfo(TCommandId Id)
{
    // Guards the indexing below: Add has the value 2 and must be the third row, otherwise its id
    // would fetch another command's caption, key and predicate.
    static_assert(inIdOrder(), "the table lists the commands in the order of their ids");
    return kCommands[std::size_t(Id)];
}

std::span<const TMenuLayout> MenuBarLayout()
{
    return kMenuBar;
}
