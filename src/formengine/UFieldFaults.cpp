/*
 * Collects the faults of a form in one pass over its fields, with MarksWrong as the single test
 * for a field's own error and for its listed messages.
 */
#include "formengine/UFieldFaults.h"

#include "formengine/UErrList.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"

// Each entry holds a bare pointer to its field, so it must not be used after that field is gone.
std::vector<TFieldFault> FieldFaults(const TFormulData& Data)
{
    // One text for every fault of this source, not one made for each.
    static const QString fieldState(FieldStateSource);
    std::vector<TFieldFault> faults;
    for (int i = 0; i < Data.Fields().Count(); ++i) {
        const TFormulField* f = Data.Fields().GetField(i);
        if (MarksWrong(f->ErrorKind()))
            faults.push_back({f, f->ErrorKind(), fieldState, f->GetErrorMessage()});
        const TErrorList& messages = f->Errors();
        for (int k = 0; k < messages.Count(); ++k)
            if (MarksWrong(messages.GetErrType(k)))
                faults.push_back({f, messages.GetErrType(k), messages.GetSource(k), messages.GetText(k)});
    }
    return faults;
}
