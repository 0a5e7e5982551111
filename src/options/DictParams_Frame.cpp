/*
 * Edits the word lists that autocompletion offers for form fields, together with the switches that
 * control it. Changes to words and locks go into the shared dictionary in memory as soon as they
 * are made, while the switches stay in the controls until OnUse. OnUse then saves the dictionary
 * and hands the switches over as parameters, which the dialog saves afterwards. The combo box
 * decides which dictionary section the list and the buttons work on.
 */
#include "options/DictParams_Frame.h"
#include "foundation/UCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "formview/UFormulEditor.h"
#include "foundation/UApliParams.h"
#include "foundation/UMemIniFile.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/USpinFloatEdit.h"
#include "options/UParamsPages.h"

using namespace Qt::StringLiterals;

namespace {
// A section of the same dictionary that holds the locks, so they are saved along with the texts.
// Turning off the first names stores "imie1" = "1" here; a dictionary without an entry is on.
const QString kKeyLock = u"KeyLock"_s;
}

// The constructor passes the same values as fallbacks when it reads these parameters, so a changed
// default has to be changed there too.
void RegisterDictParamsDefaults()
{
    TApliParams* params = ApliParams();
    params->SetParamDefault(u"AutoDict"_s, true);
    params->SetParamDefault(u"AutoFill"_s, true);
    params->SetParamDefault(u"AutoSave"_s, true);
    params->SetParamDefault(u"AutoSaveCount"_s, 3);
}

// The key names the dictionary section in which the texts are stored, so changing one cuts the
// page off from the texts saved under it. Captions are read as UTF-8 but keys as Latin-1, so keys
// should stay plain ASCII.
const std::vector<TDictionaryCaption>& DictionaryCaptions()
{
    static const std::vector<TDictionaryCaption> captions{
        {"Nazwiska", "nazwisko"},
        {"Imiona", "imie1"},
        {"Daty urodzenia", "data_ur"},
        {"Urzędy Skarbowe", "urzadSkarb"},
        {"Województwa", "woj"},
        {"Powiaty", "powiat"},
        {"Gminy", "gmina"},
        {"Ulice", "ulica"},
        {"Miejscowości", "miejsc"},
        {"Kody pocztowe", "kod_p"},
        {"Urzędy pocztowe", "poczta"},
        {"NIPy", "nip"},
        {"Daty", "data"},
        {"Nazwiska z imionami", "nazwisko_imie1"},
        {"PESEL", "pesel"},
        {"Rodzaje dowodów tożsamości", "rodz_dok_osob_slownie"},
        {"Serie i numery dowodów", "dowOsob"},
        {"Obywatelstwa", "obywatelstwo"},
        {"Banki", "bank"},
        {"Numery kont bankowych", "konto_bank"},
        {"Nazwy kont bankowych", "posiadacz_konta_bank"},
        {"Adresy", "adres"},
        {"Imiona z nazwiskami", "imie_i_naz"},
    };
    return captions;
}

TFrame_DictParams::TFrame_DictParams(QWidget* Owner) : TParamsFrame(Owner)
{
    setObjectName(u"Frame_DictParams"_s);
    // The cast works even though the dialog is still being constructed, because pages are made in
    // its constructor's body. With another owner the page is built without a tab.
    if (auto* dialog = qobject_cast<TForm_ApliParams*>(Owner))
        AddParamsPage(dialog, this, u"Słownik"_s);
    // Has to come before listTexts below, which reads the texts and the lock from this dictionary.
    LoadAutoCompleteDictionary();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Słownik:"_s, this));
    cbSymbole = new QComboBox(this);
    cbSymbole->setObjectName(u"cbSymbole"_s);
    for (const TDictionaryCaption& c : DictionaryCaptions())
        cbSymbole->addItem(QString::fromUtf8(c.Caption), QString::fromLatin1(c.Key));
    top->addWidget(cbSymbole, 1);
    c_KeyLock = new QCheckBox(u"&Wyłączone"_s, this);
    c_KeyLock->setObjectName(u"c_KeyLock"_s);
    c_KeyLock->setToolTip(u"Wyłącza wybrany słownik"_s);
    top->addWidget(c_KeyLock);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    lb_Texts = new QListWidget(this);
    lb_Texts->setObjectName(u"lb_Texts"_s);
    middle->addWidget(lb_Texts, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [this](const QString& Name, const QString& Text) {
        auto* b = new QPushButton(Text, this);
        b->setObjectName(Name);
        b->setAutoDefault(false);
        return b;
    };
    bEdit = button(u"bEdit"_s, u"Edytuj"_s);
    bAdd = button(u"bAdd"_s, u"Dodaj"_s);
    bDelete = button(u"bDelete"_s, u"Usuń"_s);
    buttons->addWidget(bEdit);
    buttons->addWidget(bAdd);
    buttons->addWidget(bDelete);
    buttons->addStretch(1);
    middle->addLayout(buttons);
    layout->addLayout(middle, 1);

    c_AutoDict = new QCheckBox(u"Automatyczne rozwijanie słownika w edytowanych polach"_s, this);
    c_AutoDict->setObjectName(u"c_AutoDict"_s);
    c_AutoFill = new QCheckBox(u"Automatyczne uzupełnianie słowa"_s, this);
    c_AutoFill->setObjectName(u"c_AutoFill"_s);
    c_AutoSave = new QCheckBox(u"Zapamiętywanie słów"_s, this);
    c_AutoSave->setObjectName(u"c_AutoSave"_s);
    layout->addWidget(c_AutoDict);
    layout->addWidget(c_AutoFill);
    auto* count = new QHBoxLayout;
    count->addWidget(c_AutoSave);
    l_CharCount = new QLabel(u"o długości powyżej:"_s, this);
    l_CharCount->setObjectName(u"l_CharCount"_s);
    e_CharCount = new TSpinFloatEdit(this);
    e_CharCount->setObjectName(u"e_CharCount"_s);
    e_CharCount->SetDecimal(0);
    e_CharCount->SetMin(0);
    e_CharCount->SetMax(100);
    e_CharCount->setMinimumWidth(56);
    SideBySideSpinButtons(e_CharCount);
    l_CharCount2 = new QLabel(u"znaków"_s, this);
    l_CharCount2->setObjectName(u"l_CharCount2"_s);
    count->addWidget(l_CharCount);
    count->addWidget(e_CharCount);
    count->addWidget(l_CharCount2);
    count->addStretch(1);
    layout->addLayout(count);

    // No signal is connected yet, so the first listing and the first enabling are called by hand,
    // and filling the controls runs no handler.
    cbSymbole->setCurrentIndex(0);
    listTexts();
    c_AutoDict->setChecked(ParamBool(u"AutoDict"_s, true));
    c_AutoFill->setChecked(ParamBool(u"AutoFill"_s, true));
    c_AutoSave->setChecked(ParamBool(u"AutoSave"_s, true));
    e_CharCount->SetValue(ParamInt(u"AutoSaveCount"_s, 3));
    UpdateEnabling();

    connectCommand(cbSymbole, &QComboBox::currentIndexChanged, this, &TFrame_DictParams::cbSymboleClick);
    // Uses clicked, which setChecked does not emit. With toggled, listTexts would trigger a write
    // to the dictionary each time it shows another lock state.
    connectCommand(c_KeyLock, &QCheckBox::clicked, this, &TFrame_DictParams::c_KeyLockClick);
    connectCommand(bEdit, &QPushButton::clicked, this, &TFrame_DictParams::bEditClick);
    connectCommand(bAdd, &QPushButton::clicked, this, &TFrame_DictParams::bAddClick);
    connectCommand(bDelete, &QPushButton::clicked, this, &TFrame_DictParams::bDeleteClick);
    for (QCheckBox* c : {c_AutoDict, c_AutoFill, c_AutoSave})
        connectCommand(c, &QCheckBox::toggled, this, &TFrame_DictParams::UpdateEnabling);
}

// Gives the key stored as the item's data, not the caption. An empty result means nothing is
// chosen, and the handlers then leave the dictionary alone.
QString TFrame_DictParams::SelectedKey() const
{
    return cbSymbole->currentIndex() >= 0 ? cbSymbole->currentData().toString() : QString();
}

void TFrame_DictParams::listTexts()
{
    lb_Texts->clear();
    const QString key = SelectedKey();
    c_KeyLock->setEnabled(!key.isEmpty());
    if (key.isEmpty()) {
        c_KeyLock->setChecked(false);
        return;
    }
    TStringList texts;
    // The texts are the names of the section's entries, whose values are empty, so reading the
    // names gives the whole list.
    AutoComplementDictionary().ReadSection(key, texts);
    for (int i = 0; i < texts.Count(); ++i)
        lb_Texts->addItem(texts[i]);
    // Only exactly "1" counts as locked; a missing entry or another value shows the box unchecked.
    c_KeyLock->setChecked(AutoComplementDictionary().ReadString(kKeyLock, key, QString()) == u"1"_s);
}

void TFrame_DictParams::cbSymboleClick() { listTexts(); }

void TFrame_DictParams::c_KeyLockClick()
{
    const QString key = SelectedKey();
    if (key.isEmpty())
        return;
    // Switching a dictionary back on removes its entry instead of writing another value, so the
    // section lists just the locked ones.
    if (c_KeyLock->isChecked())
        AutoComplementDictionary().WriteString(kKeyLock, key, u"1"_s);
    else
        AutoComplementDictionary().DeleteKey(kKeyLock, key);
}

void TFrame_DictParams::bEditClick()
{
    const QString key = SelectedKey();
    if (key.isEmpty() || lb_Texts->count() == 0)
        return;
    // Without a selection the first text is edited, unlike "Usuń", which then does nothing.
    if (!lb_Texts->currentItem() || !lb_Texts->currentItem()->isSelected())
        lb_Texts->setCurrentRow(0);
    QListWidgetItem* item = lb_Texts->currentItem();
    const QString old = item->text();
    // A text is an entry's name, so changing it means deleting one entry and writing another.
    // Correcting "Kowalsk" to "Kowalski" removes the first and stores the second below. After a
    // cancel, text is set back to old, and the same write restores the deleted entry.
    AutoComplementDictionary().DeleteKey(key, old);
    QString text = old;
    if (!ParamsInputQuery(u"Edycja \""_s + cbSymbole->currentText() + u'"', u"Popraw tekst:"_s, text))
        text = old;
    if (text.isEmpty()) {
        // Nothing left to offer: the text goes as "Usuń" takes it.
        removeItem(item);
        return;
    }
    item->setText(text);
    AutoComplementDictionary().WriteString(key, text, QString());
}

void TFrame_DictParams::bAddClick()
{
    const QString key = SelectedKey();
    if (key.isEmpty())
        return;
    QString text;
    if (!ParamsInputQuery(u"Dodawanie tekstu dla \""_s + cbSymbole->currentText() + u'"', u"Wpisz nowy tekst:"_s, text)
        || text.isEmpty())
        return;
    // The text itself is the entry's name and the value stays empty, which is the form listTexts
    // reads back.
    AutoComplementDictionary().WriteString(key, text, QString());
    lb_Texts->addItem(text);
}

void TFrame_DictParams::bDeleteClick()
{
    const QString key = SelectedKey();
    QListWidgetItem* item = lb_Texts->currentItem();
    // An item can be current without being selected. Requiring both keeps a text that is not
    // highlighted from being deleted.
    if (key.isEmpty() || !item || !item->isSelected())
        return;
    // Must precede removeItem, which deletes the item that the text is read from.
    AutoComplementDictionary().DeleteKey(key, item->text());
    removeItem(item);
}

// takeItem passes ownership to the caller, hence the delete. The selection stays on the same row,
// where the next text has moved up, or goes to the new last one: removing row 2 of three leaves
// two, and min(2, 1) selects row 1. An emptied list selects nothing.
void TFrame_DictParams::removeItem(QListWidgetItem* Item)
{
    const int row = lb_Texts->row(Item);
    delete lb_Texts->takeItem(row);
    if (lb_Texts->count() > 0)
        lb_Texts->setCurrentRow(std::min(row, lb_Texts->count() - 1));
}

// The length limit needs both the dictionary and the remembering of words to be on. Boxes that get
// disabled keep their check marks, so OnUse still stores the user's choice and it returns when the
// dictionary is switched on again.
void TFrame_DictParams::UpdateEnabling()
{
    const bool dict = c_AutoDict->isChecked();
    c_AutoFill->setEnabled(dict);
    c_AutoSave->setEnabled(dict);
    const bool count = dict && c_AutoSave->isChecked();
    l_CharCount->setEnabled(count);
    e_CharCount->setEnabled(count);
    l_CharCount2->setEnabled(count);
}

// The parameters are only set here; TForm_ApliParams::Apply saves them once the pages have run.
// The dictionary is not part of them and needs its own save. The last two calls pass the expanding
// and filling choices on directly, besides storing them.
bool TFrame_DictParams::OnUse()
{
    TApliParams* params = ApliParams();
    SaveAutoCompleteDictionary();
    params->SetParam(u"AutoDict"_s, c_AutoDict->isChecked());
    params->SetParam(u"AutoFill"_s, c_AutoFill->isChecked());
    params->SetParam(u"AutoSave"_s, c_AutoSave->isChecked());
    params->SetParam(u"AutoSaveCount"_s, int(e_CharCount->Value()));
    SetAutoComplementDictSwitch(c_AutoDict->isChecked());
    SetAutoComplementFillSwitch(c_AutoFill->isChecked());
    return true;
}

// Has to run before the settings dialog is made, because the dialog takes the pages registered at
// that moment and a later one waits for the next opening.
void RegisterDictParamsPage()
{
    RegisterParamsPage<TFrame_DictParams>();
    RegisterDictParamsDefaults();
}
