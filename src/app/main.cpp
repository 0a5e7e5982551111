#include <QApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "formengine/UFormUtils.h"
#include "formengine/UUrzedySkarbowe.h"
#include "app/UZefoApplication.h"
#include "platform/AfterFirstPaint.h"
#include "platform/FirstPaintProbe.h"
#include "formview/UFormulEditor.h"
#include "foundation/UFolders.h"
#include "foundation/controls/UStartStyle.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "platform/ShellServices.h"
#include "platform/TempDir.h"
#include "printing/UExportCommands.h"
#include "printing/FormulPrint_Form.h"
#include "returns/UAttachmentModule.h"
#include "returns/UOPPChooser.h"
#include "returns/UOPPList.h"
#include "returns/UReturnModule.h"
#include "returns/UReturnShared.h"
#include "options/ApliParams_Form.h"
#include "imports/UImport2007.h"
#include "options/DictParams_Frame.h"
#include "options/FoldersParams_Frame.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "help/HTML_Form.h"
#include "docwindow/MessageBoxAnswerer.h"
#include "help/OdAutora_Form.h"
#include "pitwindow/PITWindow_Form.h"
#include "pitwindow/New2007_Form.h"
#include "pitwindow/PITWindow_OPP.h"
#include "help/UHelpMan.h"
#include "docwindow/UMainFormFormul.h"
#include "options/UParamsPages.h"
#include "savedforms/WyborFormularza_Form.h"
#include "update/UAppActual.h"
#include "update/UProxyParams.h"

namespace {
// Nobody can answer a box in a batch run: its text goes to the error output and the
// default button is taken. An error shown means the run did not do all of its work.
class BatchAnswerer : public Questions::Answerer {
public:
    Questions::Button answer(const Questions::Question& question) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(question.caption), qPrintable(question.text));
        if (question.kind == Questions::Kind::Error)
            m_errors = true;
        return question.defaultButton;
    }
    bool ErrorsShown() const { return m_errors; }

private:
    bool m_errors = false;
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
    // Past a file-size limit a write then fails and its reason is told; by default the
    // signal would end the program without a word, in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
#ifdef __GLIBC__
    // Large buffers (a set's text, a page of a PDF) go back to the system once freed,
    // instead of the threshold rising after the first and keeping them in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // A batch run must work without a display, so the switch is decided before the
    // application object exists.
    SetParamList(ArgumentsOf(argc, argv));
    const bool batch = ParamExists(QStringLiteral("HIDE"));
    std::unique_ptr<QGuiApplication> app;
    std::shared_ptr<BatchAnswerer> batchAnswerer;
    if (batch) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        batchAnswerer = std::make_shared<BatchAnswerer>();
        Questions::setAnswerer(batchAnswerer);
        // A batch that is stopped leaves none of the text it converted behind.
        PrivateTempDir::removeOnStopSignals();
    } else {
        app = std::make_unique<TZefoApplication>(argc, argv);
        InstallStartStyle();
        Questions::setAnswerer(std::make_shared<TMessageBoxAnswerer>());
        InstallQtTranslations();   // without them Qt's dialogs speak English
        InstallSaveFileDialog();
        FirstPaintProbe::InstallIfAsked();
    }
    // A run killed outright could not clean up after itself.
    PrivateTempDir::removeStaleFolders();
    SetApplicationIdentity();

    // Start-up in a fixed order; nothing registers itself from a static initializer.
    InitFormUtils();
    // Ended and waited for when main returns, before the exit handlers take down what it reads.
    const TTaxOfficeLoading taxOfficeLoading = StartTaxOfficeTables();
    RegisterReturnModules();
    RegisterAttachmentModules();
    ChooseOPPHook() = ChooseOPP;
    InstallHelpService();
    RegisterDictParamsDefaults();
    RegisterFoldersParamsDefaults();
    RegisterParamsPages();
    RegisterProxyParamsSection();
    OptionsDialogHook() = ShowParamsDialogFor;
    // Every document window is a tax-return window; what its side files say of the
    // featured organisation reaches the return modules through these.
    RegisterPITWindowClass();
    RegisterDocumentExports();
    RegisterPrintWindow();
    RegisterPITHTMLCommand();
    if (!batch)
        RegisterOnlineUpdate();
    PITWindowServices().ApplyFeaturedOPP = [](const TFeaturedOPP& Featured) {
        if (!Featured.KRS.isEmpty())
            FeaturedOPPKRS = Featured.KRS;
        FeaturedOPPOnly = Featured.Only;
        OPPFieldsLocked = Featured.FieldsLocked;
        if (Featured.MinimumSet) {
            OPPMinimumAmount = Featured.Minimum;
            OPPMinimumAmountSet = true;
        }
    };
    PITWindowServices().AddExtraOPP = [](const QStringList& KRS) {
        for (const QString& krs : KRS)
            AddExtraOPPKRS(krs.trimmed());
    };
    InstallSavedFormsServices();
    RegisterNewReturnWizard();
    ShellServices::setAllowedFolders(ProgramOwnFolders());
    // Texts deleted or edited from the drop-down are kept only by this save, which must
    // come before the parameters are freed however the program ends.
    SetAutoFreeListPrologue(SaveAutoCompleteDictionary);
    CarryOverDictionary();
    LoadPortalFiles();
    if (!batch) {
        // Told once the window is up; a batch run shows no box, so the note waits for a window.
        SettingsStore::reportFailedSavesOfLastRun();
        StartHelp();
        // The hidden main form closes with the last document window, and the program
        // ends although help or other windows are still open; they close on the way out.
        LastFormWindowGoneHook() = [] { QCoreApplication::quit(); };
    }

    int rc = 0;
    {
        // A batch run makes no widget: its window is the document set alone.
        TForm_MainFormFormul mainForm(batch ? CreateControllerWindow : CreateDocumentWindow, GetExeDir());
        bool started = false;
        try {
            mainForm.FormCreate();
            started = true;
        } catch (const std::exception& e) {
            // Start-up did not finish, so no window was shown: end rather than run on unseen.
            Questions::message(ExceptionMessageText(e), QStringLiteral("UWAGA !"), Questions::Kind::Error);
            rc = 1;
        }
        // A batch run says by its status whether it did its work.
        if (batch && (mainForm.Failed() || batchAnswerer->ErrorsShown()))
            rc = 1;
        if (started && !batch && !mainForm.Terminated() && !FormWindowList().empty()) {
            // Not seen until the document window is: built after its first paint.
            RunAfterFirstPaint([] { CreateAuthorWindowAtStartup(); });
            rc = app->exec();
        }
    }
    FreeAutoFreeList();
    SettingsStore::reportFailedSaves();
    return rc;
}
