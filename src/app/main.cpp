#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <memory>

#include "formengine/UFormUtils.h"
#include "formengine/UUrzedySkarbowe.h"
#include "formview/UFormulEditor.h"
#include "foundation/UFolders.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/ShellServices.h"
#include "returns/UOPPChooser.h"
#include "returns/UReturnModule.h"
#include "shell/FormWindows_Form.h"
#include "shell/MessageBoxAnswerer.h"
#include "shell/UMainFormFormul.h"

namespace {
// Nobody can answer a box in a batch run: its text goes to the error output and the
// default button is taken.
class BatchAnswerer : public Questions::Answerer {
public:
    Questions::Button answer(const Questions::Question& question) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(question.caption), qPrintable(question.text));
        return question.defaultButton;
    }
};

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}
}

int main(int argc, char** argv)
{
    // A batch run must work without a display, so the switch is decided before the
    // application object exists.
    SetParamList(ArgumentsOf(argc, argv));
    const bool batch = ParamExists(QStringLiteral("HIDE"));
    std::unique_ptr<QGuiApplication> app;
    if (batch) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        Questions::setAnswerer(std::make_shared<BatchAnswerer>());
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        Questions::setAnswerer(std::make_shared<TMessageBoxAnswerer>());
        InstallSaveFileDialog();
    }
    SetApplicationIdentity();

    // Start-up in a fixed order; nothing registers itself from a static initializer.
    InitFormUtils();
    StartTaxOfficeTables();
    RegisterReturnModules();
    ChooseOPPHook() = ChooseOPP;
    ShellServices::setAllowedFolders({GetExeDir(), GetAppDataFolder(), GetCommonAppDataFolder()});
    LoadPortalFiles();

    int rc = 0;
    {
        // A batch run makes no widget: its window is the document set alone.
        TForm_MainFormFormul mainForm(batch ? CreateControllerWindow : CreateDocumentWindow, GetExeDir());
        try {
            mainForm.FormCreate();
        } catch (const std::exception& e) {
            const QString text = dynamic_cast<const EQORError*>(&e) ? static_cast<const EQORError&>(e).text()
                                                                    : QString::fromLocal8Bit(e.what());
            Questions::message(text, QStringLiteral("UWAGA !"), Questions::Kind::Error);
            rc = batch ? 1 : 0;
        }
        if (!batch && !mainForm.Terminated() && !FormWindowList().empty())
            rc = app->exec();
    }
    // Texts deleted or edited from the drop-down are kept only by this save.
    SaveAutoCompleteDictionary();
    FreeAutoFreeList();
    return rc;
}
