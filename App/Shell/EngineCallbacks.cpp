/*
 * Passes each engine call on to the application object, which is looked up anew through KdwApp
 * every time, so nothing is stored here. A long operation runs Begin, then Step repeatedly, then
 * End: Begin arms Esc, Step turns a pending abort into the answer 0, and End disarms Esc again.
 * Without an application object each function gives a fixed answer and touches nothing.
 */
#include "Shell/EngineCallbacks.h"

#include "platform/HostServices.h"
#include "Shell/KD25App.h"
#include "Shell/MainFrame.h"

int32_t EngineProgressBegin(int32_t total, const char* text) {
    CKD25App* app = KdwApp();
    if (app == nullptr)
        return 0;
    if (CMainFrame* frame = app->MainFrame(); frame != nullptr &&
                                              frame->BeginProgress(static_cast<uint32_t>(total), text) == 0)
        return 0;
    app->ArmEsc(true);
    return 1;
}

uint16_t EngineProgressStep(int32_t done, const char* text) {
    CKD25App* app = KdwApp();
    if (app == nullptr)
        return 1;
    // A frame that answers 0 sets the same request that Esc sets, so the one test below serves
    // both ways of stopping.
    if (CMainFrame* frame = app->MainFrame(); frame != nullptr &&
                                              frame->StepProgress(static_cast<uint32_t>(done), text) == 0)
        app->SetAbortRequest();
    // The test also clears the request, so one abort ends one operation. The progress is closed
    // here, before the engine gets its 0.
    if (app->TestAndClearAbort()) {
        EngineProgressEnd();
        platform::Host().Beep(platform::kMbIconExclamation);
        return 0;
    }
    return 1;
}

void EngineProgressEnd() {
    CKD25App* app = KdwApp();
    if (app == nullptr)
        return;
    app->ArmEsc(false);
    if (CMainFrame* frame = app->MainFrame())
        frame->EndProgress();
}

int32_t EngineVariableChanged(const VariableChangeNotice* notice) {
    if (CKD25App* app = KdwApp())
        app->OnVariableChanged(notice);
    return 0;
}

int32_t EngineRefreshUI(const DefaultTreeChangeNotice*) {
    if (CKD25App* app = KdwApp())
        app->UpdatePropertyControls(0);
    return 0;
}

int32_t EngineOleGraphicOp(int32_t operation, void* block) {
    CKD25App* app = KdwApp();
    return app != nullptr ? app->OnOleGraphicOp(operation, block) : -1;
}

bool InstallEngineCallbacks(App* app) {
    AppCallbacks* callbacks = AppGetCallbacks(app);
    if (callbacks == nullptr)
        return false;
    callbacks->progressStart = &EngineProgressBegin;
    callbacks->progressStep = &EngineProgressStep;
    callbacks->progressEnd = &EngineProgressEnd;
    callbacks->variableChanged = &EngineVariableChanged;
    callbacks->defaultTreeChanged = &EngineRefreshUI;
    callbacks->oleGraphicOp = &EngineOleGraphicOp;
    return true;
}
