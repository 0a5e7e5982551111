#pragma once
// What the controller's source files share.
#include <QString>

#include "docwindow/UFormulWindowController.h"
#include "formengine/UFormulCalcManager.h"

namespace {

const QString kCaption = QStringLiteral("UWAGA !");

// Closes a recalculation bracket also when the pass raises.
struct RecalcBracket {
    explicit RecalcBracket(TFormulCalcManager& M) : Manager(M) { Manager.BeginRecalc(); }
    ~RecalcBracket() { Manager.EndRecalc(); }
    TFormulCalcManager& Manager;
};

}   // namespace

// Tells the view of a batch of documents, once for batches inside each other, and of its
// end also on failure.
class TFormulWindowController::TDocumentsBatch {
public:
    explicit TDocumentsBatch(TFormulWindowController& C) : m_c(C)
    {
        if (m_c.m_BatchDepth++ == 0 && m_c.OnDocumentsBatch)
            m_c.OnDocumentsBatch(true);
    }
    ~TDocumentsBatch()
    {
        if (--m_c.m_BatchDepth == 0 && m_c.OnDocumentsBatch)
            m_c.OnDocumentsBatch(false);
    }
    TDocumentsBatch(const TDocumentsBatch&) = delete;
    TDocumentsBatch& operator=(const TDocumentsBatch&) = delete;

private:
    TFormulWindowController& m_c;
};
