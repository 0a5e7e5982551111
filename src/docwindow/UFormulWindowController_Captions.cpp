// The documents' captions, numbered across the set.
#include "docwindow/UFormulWindowController.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "formengine/UDataText.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"

using namespace Qt::StringLiterals;

namespace {

using TOrder = std::vector<std::pair<QString, int>>;

// The four steps: the top documents' short and long captions, then every document's.
constexpr int kSteps = 4;
bool topOnly(int Step) { return Step < 2; }
bool isLong(int Step) { return Step % 2 == 1; }

// Case-insensitive order; equal texts keep the window's order by their places.
bool before(const std::pair<QString, int>& A, const std::pair<QString, int>& B)
{
    return A.first.compare(B.first, Qt::CaseInsensitive) < 0;
}

std::pair<TOrder::iterator, TOrder::iterator> equalTexts(TOrder& Order, const QString& Text)
{
    return std::equal_range(Order.begin(), Order.end(), std::pair<QString, int>(Text, 0), before);
}

// Gives each text of [From, To) of an order its caption: a run of equal texts (next to each
// other in the order) is numbered from 1 when the set's captions are numbered.
template <class Give>
void numberRuns(TOrder::const_iterator From, TOrder::const_iterator To, bool Numbered, Give&& Given)
{
    for (auto i = From; i != To;) {
        auto j = std::next(i);
        while (j != To && j->first == i->first)
            ++j;
        const bool run = Numbered && j - i > 1;
        for (auto k = i; k != j; ++k)
            Given(k->second, run ? u"[%1] "_s.arg(k - i + 1) + k->first : k->first);
        i = j;
    }
}

// The caption a document gives itself: its calculation's, else the one its data holds.
QString ownCaption(TFormulData& Data, TCustomFormulCalc* Calc)
{
    if (Calc) {
        QString caption;
        Calc->GetCaption(caption);
        if (!caption.isEmpty())
            return caption;
    }
    return Data.GetVariable(u"UserCaption"_s).toString();
}

QString ownShortCaption(const TFormulData& Data)
{
    return Data.GetVariable(u"ShortUserCaption"_s).toString();
}

QString stepText(TFormulData& Data, int Step)
{
    return ReadablePart(isLong(Step) ? Data.GetDescription(true) : Data.GetCaption(true));
}

}   // namespace

void TFormulWindowController::ForgetCaptions()
{
    m_CaptionInputs.clear();
}

void TFormulWindowController::refreshCaptions(bool Numbered)
{
    std::vector<int> moved;
    if (!captionInputsMoved(Numbered, moved))
        workOutCaptions(Numbered);
    else if (!moved.empty())
        workOutCaptionsOf(moved);
}

bool TFormulWindowController::captionInputsMoved(bool Numbered, std::vector<int>& Moved)
{
    if (m_CaptionInputs.size() != m_Documents.size() || m_CaptionsNumbered != Numbered
        || m_CaptionRelations != TFormulData::RelationStamp() || m_CaptionTopLevel != m_DataList.TopLevelCount())
        return false;
    for (size_t i = 0; i < m_Documents.size(); ++i) {
        TFormulData& d = *m_Documents[i];
        TCaptionInputs& in = m_CaptionInputs[i];
        TCustomFormulCalc* calc = m_CalcManager->CalcOfData(&d);
        if (in.Document != &d || in.Calc != calc)
            return false;
        bool moved = in.Aliases != d.Aliases() || in.Title != d.Title() || in.ShortTitle != d.ShortTitle()
                     || in.Given[3] != d.UserCaption() || in.Given[2] != d.ShortUserCaption();
        if (in.Revision != d.DataRevision()) {
            in.Revision = d.DataRevision();
            QString own = ownCaption(d, calc);
            QString ownShort = ownShortCaption(d);
            if (own != in.Own || ownShort != in.OwnShort) {
                in.Own = std::move(own);
                in.OwnShort = std::move(ownShort);
                moved = true;
            }
        }
        if (moved)
            Moved.push_back(int(i));
    }
    // Each document worked out again moves two entries of each step's order.
    return Moved.size() <= 64 + m_Documents.size() / 64;
}

void TFormulWindowController::workOutCaptions(bool Numbered)
{
    std::vector<TCaptionInputs> kept;
    kept.swap(m_CaptionInputs);
    m_CaptionInputs.resize(m_Documents.size());
    for (size_t i = 0; i < m_Documents.size(); ++i) {
        TFormulData& d = *m_Documents[i];
        TCustomFormulCalc* calc = m_CalcManager->CalcOfData(&d);
        TCaptionInputs& in = m_CaptionInputs[i];
        in.Document = &d;
        in.Calc = calc;
        in.Revision = d.DataRevision();
        // A document in its place whose data stands gives its own captions as before.
        if (i < kept.size() && kept[i].Document == &d && kept[i].Calc == calc && kept[i].Revision == in.Revision) {
            in.Own = kept[i].Own;
            in.OwnShort = kept[i].OwnShort;
        } else {
            in.Own = ownCaption(d, calc);
            in.OwnShort = ownShortCaption(d);
        }
        in.Top = d.MainDataCount() == 0 || d.SubDataCount() > 0;
        d.SetUserCaption(in.Own);
        d.SetShortUserCaption(in.OwnShort);
    }
    for (int step = 0; step < kSteps; ++step) {
        TOrder& order = m_CaptionOrder[size_t(step)];
        order.clear();
        order.reserve(m_Documents.size());
        for (size_t i = 0; i < m_Documents.size(); ++i) {
            TCaptionInputs& in = m_CaptionInputs[i];
            if (topOnly(step) && !in.Top)
                continue;
            in.Text[size_t(step)] = stepText(*m_Documents[i], step);
            order.emplace_back(in.Text[size_t(step)], int(i));
        }
        std::stable_sort(order.begin(), order.end(), before);
        numberRuns(order.cbegin(), order.cend(), Numbered, [&](int Place, const QString& Caption) {
            m_CaptionInputs[size_t(Place)].Given[size_t(step)] = Caption;
            if (isLong(step))
                m_Documents[size_t(Place)]->SetUserCaption(Caption);
            else
                m_Documents[size_t(Place)]->SetShortUserCaption(Caption);
        });
    }
    for (size_t i = 0; i < m_Documents.size(); ++i) {
        const TFormulData& d = *m_Documents[i];
        TCaptionInputs& in = m_CaptionInputs[i];
        in.Title = d.Title();
        in.ShortTitle = d.ShortTitle();
        in.Aliases = d.Aliases();
    }
    m_CaptionRelations = TFormulData::RelationStamp();
    m_CaptionTopLevel = m_DataList.TopLevelCount();
    m_CaptionsNumbered = Numbered;
}

// The same four steps for the documents whose inputs moved and those that read them: a
// document's short caption names its main documents', its long one reads its own short one.
// Each text that moves leaves one run of equal texts and joins another; those two runs
// are numbered again, and what that changes is carried to the next steps.
void TFormulWindowController::workOutCaptionsOf(const std::vector<int>& Moved)
{
    const size_t n = m_Documents.size();
    std::unordered_map<const TFormulData*, int> place;   // the set's documents, alive throughout
    const auto placeOf = [&](const TFormulData* D) {
        if (place.empty()) {
            place.reserve(n);
            for (size_t i = 0; i < n; ++i)
                place.emplace(m_Documents[i].get(), int(i));
        }
        const auto it = place.find(D);
        return it == place.end() ? -1 : it->second;
    };
    // Marks the documents reached from the marked ones through their subs (Down) or mains.
    const auto spread = [&](std::vector<char>& Marks, bool Down) {
        std::vector<int> todo;
        for (size_t i = 0; i < n; ++i)
            if (Marks[i])
                todo.push_back(int(i));
        while (!todo.empty()) {
            TFormulData& d = *m_Documents[size_t(todo.back())];
            todo.pop_back();
            const int count = Down ? d.SubDataCount() : d.MainDataCount();
            for (int k = 0; k < count; ++k) {
                const int at = placeOf(Down ? d.GetSubData(k) : d.GetMainData(k));
                if (at >= 0 && !Marks[size_t(at)]) {
                    Marks[size_t(at)] = 1;
                    todo.push_back(at);
                }
            }
        }
    };
    std::vector<char> own(n, 0);
    for (const int i : Moved)
        own[size_t(i)] = 1;
    std::vector<char> touched = own;
    // The documents each step gave another caption.
    std::array<std::vector<char>, kSteps> changed;
    for (int step = 0; step < kSteps; ++step) {
        // Who may read otherwise: the last two steps read what the first two gave, and a
        // short caption reads the main documents' short ones.
        std::vector<char> redo = own;
        if (step >= 2)
            for (size_t i = 0; i < n; ++i)
                redo[i] = redo[i] || changed[size_t(step - 2)][i];
        if (!isLong(step))
            spread(redo, true);
        // What the whole working-out has each of them read at this step.
        std::vector<char> state = redo;
        if (!isLong(step))
            spread(state, false);
        for (size_t i = 0; i < n; ++i) {
            if (!state[i])
                continue;
            touched[i] = 1;
            const TCaptionInputs& in = m_CaptionInputs[i];
            TFormulData& d = *m_Documents[i];
            if (isLong(step))
                d.SetUserCaption(step == 3 && in.Top ? in.Given[1] : in.Own);
            else
                d.SetShortUserCaption(step == 2 && in.Top ? in.Given[0] : in.OwnShort);
        }
        TOrder& order = m_CaptionOrder[size_t(step)];
        QStringList runs;   // the texts whose runs are numbered again
        for (size_t i = 0; i < n; ++i) {
            TCaptionInputs& in = m_CaptionInputs[i];
            if (!redo[i] || (topOnly(step) && !in.Top))
                continue;
            QString text = stepText(*m_Documents[i], step);
            QString& was = in.Text[size_t(step)];
            if (text == was)
                continue;
            const auto [from, to] = equalTexts(order, was);
            const auto entry = std::find_if(from, to, [&](const auto& E) { return E.second == int(i); });
            if (entry == to) {
                workOutCaptions(m_CaptionsNumbered);   // never expected: start from nothing
                return;
            }
            order.erase(entry);
            runs << was;
            const auto [first, last] = equalTexts(order, text);
            const auto at = std::lower_bound(first, last, int(i), [](const auto& E, int P) { return E.second < P; });
            order.emplace(at, text, int(i));
            runs << text;
            was = std::move(text);
        }
        std::vector<char>& gave = changed[size_t(step)];
        gave.assign(n, 0);
        runs.removeDuplicates();
        for (const QString& text : std::as_const(runs)) {
            const auto [from, to] = equalTexts(order, text);
            numberRuns(from, to, m_CaptionsNumbered, [&](int Place, const QString& Caption) {
                QString& kept = m_CaptionInputs[size_t(Place)].Given[size_t(step)];
                if (kept != Caption) {
                    kept = Caption;
                    gave[size_t(Place)] = 1;
                }
            });
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (!touched[i] && !changed[2][i] && !changed[3][i])
            continue;
        TFormulData& d = *m_Documents[i];
        TCaptionInputs& in = m_CaptionInputs[i];
        d.SetShortUserCaption(in.Given[2]);
        d.SetUserCaption(in.Given[3]);
        in.Title = d.Title();
        in.ShortTitle = d.ShortTitle();
        in.Aliases = d.Aliases();
    }
}
